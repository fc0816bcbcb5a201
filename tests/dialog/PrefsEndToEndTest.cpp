// SPDX-License-Identifier: GPL-2.0-or-later
// The preferences window and the About box as a user meets them: glowbar-player with the real
// add-on on a real X display (Xvfb), operated with the mouse and keyboard through xdotool, the
// LCD an emulated module. Pictures of both windows are kept among the test artefacts.

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/harness/XvfbDisplay.h>

#include <Control.h>
#include <MenuField.h>
#include <Window.h>
#include <WindowTesting.h>
#include <addon/plugin/GlowbarPlugin.h>
#include <mtxorb/ModuleEmulator.h>
#include <settings/GlowbarSettings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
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

// The view of `window` (and its children) with that label, a control or a menu field.
BView* find_labelled(BView* view, const std::string& label)
{
	auto* control = dynamic_cast<BControl*>(view);
	auto* field = dynamic_cast<BMenuField*>(view);
	if ((control != NULL && label == control->Label()) ||
	    (field != NULL && label == field->Label()))
		return view;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		if (BView* found = find_labelled(view->ChildAt(i), label))
			return found;
	}
	return NULL;
}

// The add-on's preferences window as the player shows it, opened in this process too: the same
// code, settings, ports and font lay it out the same, so its controls can be found by their
// labels and the clicks on the player's window go where they are.
class CPrefsTwin
{
public:
	CPrefsTwin()
	{
		fPlugin->Prefs(false);
		fWindow = wait_for_window("LCD Settings");
		sync_window(fWindow);
	}

	bool IsValid() const { return fWindow.IsValid(); }

	// The middle of the control with that label, in window coordinates.
	bool Control(const char* label, BPoint* where) const
	{
		const BRect frame = Frame(fWindow, label);
		*where = middle(frame);
		return frame.IsValid();
	}

	// Where, in the menu's window, the menu of the field with that label shows the item: found
	// by picking at every height of the open menu until the field shows the item chosen.
	bool MenuItem(const char* fieldLabel, const char* item, BPoint* where) const
	{
		BPoint field;
		if (!Control(fieldLabel, &field))
			return false;
		float top = -1, bottom = -1, x = 0;
		for (float y = 0;; y++) {
			if (post_click(fWindow, field) != B_OK)
				return false;
			const BMessenger menu = wait_for_window("<Pick one>");
			BRect bounds;
			{
				CWindowLock lock(menu);
				if (lock.Window() == NULL)
					return false;
				bounds = lock.Window()->Bounds();
			}
			if (y > bounds.bottom) {
				post_key(menu, B_ESCAPE);
				wait_for_window_to_close(menu);
				break;
			}
			x = (bounds.left + bounds.right) / 2;
			post_click(menu, BPoint(x, y));
			if (!wait_for_window_to_close(menu, 1000000)) {
				post_key(menu, B_ESCAPE); // a separator or an edge: nothing picked
				wait_for_window_to_close(menu);
			}
			sync_window(fWindow);
			if (MenuLabel(fieldLabel) == item) {
				if (top < 0)
					top = y;
				bottom = y;
			} else if (top >= 0) {
				break;
			}
		}
		*where = BPoint(x, (top + bottom) / 2);
		return top >= 0;
	}

private:
	static BPoint middle(BRect rect)
	{
		return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
	}

	static BRect Frame(const BMessenger& window, const char* label)
	{
		CWindowLock lock(window);
		if (lock.Window() == NULL)
			return BRect();
		for (int32 i = 0; i < lock.Window()->CountChildren(); i++) {
			if (BView* view = find_labelled(lock.Window()->ChildAt(i), label))
				return view->ConvertToWindow(view->Bounds());
		}
		return BRect();
	}

	std::string MenuLabel(const char* fieldLabel) const
	{
		CWindowLock lock(fWindow);
		for (int32 i = 0; lock.Window() != NULL && i < lock.Window()->CountChildren(); i++) {
			if (auto* field =
			        dynamic_cast<BMenuField*>(find_labelled(lock.Window()->ChildAt(i), fieldLabel)))
				return field->MenuLabel();
		}
		return "";
	}

	std::unique_ptr<CGlowbar_Plugin> fPlugin = std::make_unique<CGlowbar_Plugin>();
	BMessenger fWindow;
};

class PrefsEndToEndTest : public testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// The twin of the add-on's window stays in this process, off any screen.
		setenv("GLOWBAR_DISPLAY", "offscreen", 1);
		sDisplay = start_xvfb();
	}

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
		CPlayerProcess::Setup setup{
		    {kBinDir + "/glowbar-player", "--mute"}, headless_environment(fRoot), true};
		setup.environment["DISPLAY"] = sDisplay;
		setup.environment["GLOWBAR_DISPLAY"] = "sdl";
		setup.environment["SDL_AUDIODRIVER"] = "dummy";
		return setup;
	}

	// The test reads and writes the same settings and ports as the player it runs.
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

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

	// Where the Size field, its 40x4 item and OK lie, as the twin has them.
	BPoint sizeField, item, ok;
	{
		CPrefsTwin twin;
		ASSERT_TRUE(twin.IsValid());
		ASSERT_TRUE(twin.Control("Size", &sizeField));
		ASSERT_TRUE(twin.Control("OK", &ok));
		ASSERT_TRUE(twin.MenuItem("Size", "40x4", &item));
	}

	CPlayerProcess player(PlayerSetup());
	ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond))
	    << sDisplay << " exit " << player.Wait(0).value_or(-1) << "\n"
	    << player.Output();
	ASSERT_TRUE(WaitForPlayerWindow()) << messages_of(player);
	player.Type("p");
	x_window prefs;
	ASSERT_TRUE(WaitForWindow("LCD Settings", &prefs)) << messages_of(player);

	// Clicks count once the window shows its controls and has the focus: a click on a window
	// without the focus only gives it the focus, as SDL has it.
	ASSERT_TRUE(KeepPicture(prefs, "xvfb-preferences-window-opened"));
	Run({"xdotool", "windowfocus", "--sync", prefs.id});
	// The menu opens in a window of its own, titled like the menu.
	x_window menu;
	ASSERT_TRUE(ClickUntil(prefs.x + int(sizeField.x), prefs.y + int(sizeField.y), [&] {
		return WaitForWindow("<Pick one>", &menu, 3 * kSecond);
	})) << messages_of(player);
	ASSERT_TRUE(KeepPicture(menu, "xvfb-size-menu"));
	Run({"xdotool", "windowfocus", "--sync", menu.id});
	ASSERT_TRUE(ClickUntil(menu.x + int(item.x), menu.y + int(item.y),
	                       [&] { return WaitUntilClosed(menu, 3 * kSecond); }));
	EXPECT_TRUE(KeepPicture(prefs, "xvfb-preferences-window"));

	Run({"xdotool", "windowfocus", "--sync", prefs.id});
	// At 20 columns the add-on leaves the right half of the module alone.
	const std::vector<int32> before = bar_heights(lines_of(module.RenderText()));
	EXPECT_TRUE(std::all_of(before.begin() + 20, before.end(), [](int32 h) { return h == 0; }));

	ASSERT_TRUE(ClickUntil(prefs.x + int(ok.x), prefs.y + int(ok.y),
	                       [&] { return WaitUntilClosed(prefs, 3 * kSecond); }));

	// Bars rise in every one of the 40 columns now.
	std::vector<int32> highest(40, 0);
	EXPECT_TRUE(wait_for(
	    [&] {
		    const std::vector<int32> heights = bar_heights(lines_of(module.RenderText()));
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
