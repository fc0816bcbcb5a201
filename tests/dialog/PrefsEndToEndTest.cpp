// The preferences window and the About box as a user meets them: glowbar-player with the real
// add-on on a real X display (Xvfb), operated with the mouse and keyboard through xdotool, the
// LCD an emulated module. Pictures of both windows are kept among the test artefacts.

#include "PlayerProcess.h"
#include "TemporaryFolder.h"
#include "WaitFor.h"
#include "XvfbDisplay.h"

#include <Button.h>
#include <Font.h>
#include <GlowbarSettings.h>
#include <ModuleEmulator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
const std::string kArtefacts = GLOWBAR_ARTEFACT_DIR;
constexpr bigtime_t kSecond = 1000000;

std::string sDisplay; // this process's own X server

struct x_window
{
	std::string id;
	std::string title;
	int x = 0, y = 0, width = 0, height = 0;
};

std::string program_path(const std::string& name)
{
	if (name.find('/') != std::string::npos)
		return name;
	std::istringstream folders(getenv("PATH") != NULL ? getenv("PATH") : "/usr/bin:/bin");
	for (std::string folder; std::getline(folders, folder, ':');) {
		const std::string candidate = folder + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return name;
}

// What the player said on its terminal besides the status it redraws: its messages and any
// sanitizer report, for a failure's message.
std::string messages_of(CPlayerProcess& player)
{
	std::istringstream output(player.Output());
	std::string said;
	for (std::string line; std::getline(output, line);)
		if (line.find('\033') == std::string::npos)
			said += line + "\n";
	return said;
}

class PrefsEndToEndTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { sDisplay = start_xvfb(); }

	void SetUp() override
	{
		ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
		std::filesystem::create_directories(kArtefacts);
	}

	// Runs a helper program (found on PATH) on the test's display; answers its standard output.
	std::string Run(std::vector<std::string> arguments)
	{
		arguments[0] = program_path(arguments[0]);
		CPlayerProcess tool({arguments, {{"DISPLAY", sDisplay}}, false});
		if (!tool.Wait(20 * kSecond))
			return "";
		return tool.Output();
	}

	std::vector<std::string> WindowIds(const std::string& name)
	{
		std::istringstream ids(Run({"xdotool", "search", "--onlyvisible", "--name", name}));
		std::vector<std::string> found;
		for (std::string id; ids >> id;)
			found.push_back(id);
		return found;
	}

	bool Geometry(x_window* window)
	{
		std::istringstream shell(Run({"xdotool", "getwindowgeometry", "--shell", window->id}));
		for (std::string line; std::getline(shell, line);) {
			const size_t equals = line.find('=');
			if (equals == std::string::npos)
				continue;
			const std::string key = line.substr(0, equals);
			const int value = atoi(line.c_str() + equals + 1);
			if (key == "X")
				window->x = value;
			else if (key == "Y")
				window->y = value;
			else if (key == "WIDTH")
				window->width = value;
			else if (key == "HEIGHT")
				window->height = value;
		}
		return window->width > 0 && window->height > 0;
	}

	// Waits for a shown window with that exact title.
	bool WaitForWindow(const std::string& title, x_window* window, bigtime_t timeout = 20 * kSecond)
	{
		const bool found = wait_for(
		    [&] {
			    const std::vector<std::string> ids = WindowIds("^" + title + "$");
			    window->id = ids.empty() ? "" : ids.front();
			    window->title = title;
			    return !ids.empty() && Geometry(window);
		    },
		    timeout);
		if (!found && timeout >= 20 * kSecond)
			KeepScreen("missing " + title);
		return found;
	}

	bool WaitUntilClosed(const x_window& window, bigtime_t timeout = 20 * kSecond)
	{
		const bool closed = wait_for(
		    [&] {
			    const auto ids = WindowIds("^" + window.title + "$");
			    return std::find(ids.begin(), ids.end(), window.id) == ids.end();
		    },
		    timeout);
		if (!closed && timeout >= 20 * kSecond)
			KeepScreen("still open " + window.title);
		return closed;
	}

	// The whole screen, to see what went wrong.
	void KeepScreen(std::string name)
	{
		std::replace(name.begin(), name.end(), ' ', '-');
		std::erase_if(name, [](char c) { return !isalnum(c) && c != '-'; });
		write_screen_png(grab_screen(sDisplay, BRect(0, 0, 1023, 767)), 1024, 768,
		                 kArtefacts + "/xvfb-screen-" + name + ".png");
	}

	// A click that reaches a window before it knows it has the focus only activates it, as a
	// user's first click on an inactive window does; like a user, click again when nothing
	// happened.
	bool ClickUntil(int x, int y, const std::function<bool()>& happened)
	{
		for (int attempt = 0; attempt < 5; attempt++) {
			ClickAt(x, y);
			if (happened())
				return true;
		}
		return false;
	}

	void ClickAt(int x, int y)
	{
		Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
	}

	// Keeps a picture of the window once it shows something besides its background.
	bool KeepPicture(const x_window& window, const std::string& name)
	{
		const BRect frame(window.x, window.y, window.x + window.width - 1,
		                  window.y + window.height - 1);
		return wait_for(
		    [&] {
			    const std::vector<uint32> pixels = grab_screen(sDisplay, frame);
			    const auto dark = std::count_if(pixels.begin(), pixels.end(), [](uint32 pixel) {
				    return ((pixel >> 16) & 0xff) < 80 && ((pixel >> 8) & 0xff) < 80 &&
				           (pixel & 0xff) < 80;
			    });
			    return dark > 50 && write_screen_png(pixels, window.width, window.height,
			                                         kArtefacts + "/" + name + ".png") == B_OK;
		    },
		    20 * kSecond);
	}

	// The player's own window comes up in its own time, on top of whatever the X server shows
	// then; the add-on's windows must come after it, or they open underneath and a click
	// meant for them lands on the player's window.
	bool WaitForPlayerWindow()
	{
		x_window window;
		return WaitForWindow("Glowbar Player", &window);
	}

	CPlayerProcess::Setup PlayerSetup()
	{
		return {{kBinDir + "/glowbar-player", "--mute"},
		        {{"XDG_CONFIG_HOME", fRoot.ConfigHome()},
		         {"XDG_RUNTIME_DIR", fRoot.RuntimeDir()},
		         {"DISPLAY", sDisplay},
		         {"GLOWBAR_DISPLAY", "sdl"},
		         {"WAYLAND_DISPLAY", ""},
		         {"SDL_AUDIODRIVER", "dummy"}},
		        true};
	}

	// The test reads and writes the same settings and ports as the player it runs.
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

// Pixel rows lit in each column of the module's screen.
std::vector<int32> bar_heights(const CModuleScreen& screen)
{
	std::vector<int32> heights(screen.Columns(), 0);
	for (int32 column = 0; column < screen.Columns(); column++)
		for (int32 row = 0; row < screen.Rows(); row++) {
			const uint8 code = screen.CodeAt(column, row);
			heights[column] += code == 0 ? 8 : (code < 8 ? code : 0);
		}
	return heights;
}

} // namespace

TEST_F(PrefsEndToEndTest, PickingTheModulesSizeWithTheMouseFillsEveryColumn)
{
	CGlowbarSettings settings; // the add-on starts at 20x2 on serial1
	settings.fDisplayWidth = 20;
	settings.fDisplayHeight = 2;
	settings.fSerialDevice = "serial1";
	settings.fDisplaySongInfo = false;
	ASSERT_EQ(settings.Write(), B_OK);
	CModuleEmulator module(40, 4);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);

	CPlayerProcess player(PlayerSetup());
	ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond))
	    << sDisplay << " exit " << player.Wait(0).value_or(-1) << "\n"
	    << player.Output();
	ASSERT_TRUE(WaitForPlayerWindow()) << messages_of(player);
	player.Type("p");
	x_window prefs;
	ASSERT_TRUE(WaitForWindow("LCD Settings", &prefs)) << messages_of(player);

	// Where the Size field and OK lie follows from the font, as the window lays them out.
	font_height font;
	be_plain_font->GetHeight(&font);
	const float lineHeight = font.ascent + font.descent;
	const float divider =
	    std::max(be_plain_font->StringWidth("Port"), be_plain_font->StringWidth("Size")) + 10;
	BButton ok(BRect(0, 0, 5, 5), "ok", "OK", NULL);
	BButton cancel(BRect(0, 0, 5, 5), "cancel", "Cancel", NULL);
	float okWidth, okHeight, cancelWidth, cancelHeight;
	ok.GetPreferredSize(&okWidth, &okHeight);
	cancel.GetPreferredSize(&cancelWidth, &cancelHeight);
	const float buttonWidth = std::max({80.0f, okWidth, cancelWidth});
	const float buttonHeight = std::max({20.0f, okHeight, cancelHeight});

	// Clicks count once the window shows its controls and has the focus: a click on a window
	// without the focus only gives it the focus, as SDL has it.
	ASSERT_TRUE(KeepPicture(prefs, "xvfb-preferences-window-opened"));
	Run({"xdotool", "windowfocus", "--sync", prefs.id});
	// The menu opens in a window of its own, titled like the menu.
	x_window menu;
	ASSERT_TRUE(ClickUntil(prefs.x + int(10 + divider + 20), prefs.y + int(1.5f * lineHeight + 20),
	                       [&] { return WaitForWindow("<Pick one>", &menu, 3 * kSecond); }))
	    << messages_of(player);
	ASSERT_TRUE(KeepPicture(menu, "xvfb-size-menu"));
	Run({"xdotool", "windowfocus", "--sync", menu.id});
	// The fourth of the four sizes, 40x4, in rows of a line of the font and 6 pixels.
	const float rowHeight = std::ceil(lineHeight) + 6;
	ASSERT_TRUE(ClickUntil(menu.x + menu.width / 2, menu.y + int(1 + 3.5f * rowHeight),
	                       [&] { return WaitUntilClosed(menu, 3 * kSecond); }));
	EXPECT_TRUE(KeepPicture(prefs, "xvfb-preferences-window"));

	Run({"xdotool", "windowfocus", "--sync", prefs.id});
	// At 20 columns the add-on leaves the right half of the module alone.
	const std::vector<int32> before = bar_heights(module.Screen());
	EXPECT_TRUE(std::all_of(before.begin() + 20, before.end(), [](int32 h) { return h == 0; }));

	ASSERT_TRUE(ClickUntil(prefs.x + int(prefs.width - 10 - buttonWidth / 2),
	                       prefs.y + int(prefs.height - 10 - buttonHeight / 2),
	                       [&] { return WaitUntilClosed(prefs, 3 * kSecond); }));

	// Bars rise in every one of the 40 columns now.
	std::vector<int32> highest(40, 0);
	EXPECT_TRUE(wait_for(
	    [&] {
		    const std::vector<int32> heights = bar_heights(module.Screen());
		    for (size_t column = 0; column < highest.size(); column++)
			    highest[column] = std::max(highest[column], heights[column]);
		    return std::all_of(highest.begin(), highest.end(), [](int32 h) { return h > 0; });
	    },
	    30 * kSecond))
	    << messages_of(player);
	for (int32 column = 0; column < 40; column++)
		EXPECT_GT(highest[column], 0) << column;

	player.Type("a");
	x_window about;
	ASSERT_TRUE(WaitForWindow("GlowbarPlugin_About", &about)) << messages_of(player);
	EXPECT_TRUE(KeepPicture(about, "xvfb-about-box"));
	Run({"xdotool", "windowfocus", "--sync", about.id, "key", "Escape"});
	EXPECT_TRUE(WaitUntilClosed(about));

	player.Type("q");
	ASSERT_EQ(player.Wait(30 * kSecond), 0) << messages_of(player);
	CGlowbarSettings saved;
	ASSERT_EQ(saved.Read(), B_OK);
	EXPECT_EQ(saved.fDisplayWidth, 40);
	EXPECT_EQ(saved.fDisplayHeight, 4);
}

TEST_F(PrefsEndToEndTest, QuittingWithTheWindowOpenClosesItFirst)
{
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);

	CPlayerProcess player(PlayerSetup());
	ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond)) << player.Output();
	ASSERT_TRUE(WaitForPlayerWindow()) << messages_of(player);
	player.Type("p");
	x_window prefs;
	ASSERT_TRUE(WaitForWindow("LCD Settings", &prefs)) << messages_of(player);
	ASSERT_TRUE(KeepPicture(prefs, "xvfb-preferences-window-at-quit"));

	player.Type("q");
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << messages_of(player);
	EXPECT_TRUE(WaitUntilClosed(prefs));
}
