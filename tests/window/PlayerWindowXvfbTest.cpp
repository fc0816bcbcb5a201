// The real glowbar-player with its window on a private X server: the window appears, its LCD
// picture moves with the music, and its buttons and keys reach the add-on and the player when
// xdotool clicks and types like a user.

#include "PlayerOnXvfb.h"
#include "WaitFor.h"
#include "XvfbDisplay.h"

#include <ModuleEmulator.h>
#include <PlayerWindow.h>

#include <WindowTesting.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
std::string sDisplay;

// Controls that do nothing, for a twin of the player's window laid out off screen.
class CIdleControls : public IPlayerControls
{
public:
	void TogglePause() override {}
	void Next() override {}
	void Quit() override {}
	bool CanShowPrefs() const override { return true; }
	void ShowPrefs() override {}
	void ShowAbout() override {}
};

// Where a view of the player's window lies, in the window's coordinates: the same code lays out
// the same window here, off screen, at its natural size for a 20x2 module.
BRect view_in_player_window(const char* name)
{
	CIdleControls controls;
	CPlayerState state;
	CModuleEmulator emulator(20, 2);
	CPlayerWindow* window = new CPlayerWindow(controls, state, &emulator);
	BMessenger messenger(window);
	window->Show();
	const BRect rect = view_rect_in_window(messenger, name);
	CPlayerWindow::Close(messenger);
	return rect;
}

std::string shown_windows()
{
	std::string shown = "windows shown:";
	for (const std::string& title : x_window_titles(sDisplay))
		shown += " '" + title + "'";
	return shown + "\n";
}

bool click(BRect windowFrame, BRect viewRect)
{
	const BPoint middle(windowFrame.left + (viewRect.left + viewRect.right) / 2,
	                    windowFrame.top + (viewRect.top + viewRect.bottom) / 2);
	return run_xdotool(
	    {"mousemove", std::to_string(int(middle.x)), std::to_string(int(middle.y)), "click", "1"});
}

std::vector<std::string> lines_of(const std::string& path)
{
	std::ifstream file(path);
	std::vector<std::string> lines;
	for (std::string line; std::getline(file, line);)
		lines.push_back(line);
	return lines;
}

bool has_line(const std::string& path, const std::string& line)
{
	const std::vector<std::string> lines = lines_of(path);
	return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PlayerWindowXvfbTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		// This process lays out its twins of the player's window off screen.
		setenv("GLOWBAR_DISPLAY", "offscreen", 1);
		if (xvfb_installed())
			sDisplay = start_xvfb();
	}
	void SetUp() override
	{
		if (!xvfb_installed())
			GTEST_SKIP() << "Xvfb and xdotool are not installed (./glowbar deps installs them)";
		ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
		// xdotool works on the private server.
		setenv("DISPLAY", sDisplay.c_str(), 1);
	}
};

} // namespace

TEST_F(PlayerWindowXvfbTest, WindowShowsTheLcdMovingWithTheMusic)
{
	CPlayerOnXvfb run(sDisplay);
	ASSERT_TRUE(run.WriteAddOnSettings(false));
	CPlayerProcess player(run.Run(kBinDir, {"--duration", "60"}));
	ASSERT_TRUE(player.Started());
	BRect frame;
	ASSERT_TRUE(wait_for_x_window(sDisplay, kPlayerWindowTitle, &frame))
	    << shown_windows() << player.Errors();
	const BRect lcd = view_in_player_window("lcd");
	ASSERT_TRUE(lcd.IsValid());
	const BRect lcdOnScreen = lcd.OffsetByCopy(frame.left, frame.top);

	// The picture changes as the bars follow the music.
	std::vector<uint32> first;
	ASSERT_TRUE(wait_for([&] {
		first = grab_screen(sDisplay, lcdOnScreen);
		return !first.empty();
	}));
	EXPECT_TRUE(wait_for([&] { return grab_screen(sDisplay, lcdOnScreen) != first; }))
	    << "the LCD picture never moved";
	// And it is the LCD: green glass in its middle.
	const std::vector<uint32> shot = grab_screen(sDisplay, frame);
	const uint32 middle = shot[size_t(lcd.top + lcd.Height() / 2) * (frame.IntegerWidth() + 1) +
	                           size_t(lcd.left + 8 + 3 * 4)];
	EXPECT_GT((middle >> 8) & 0xff, (middle >> 16) & 0xff) << std::hex << middle;

	const std::string artefact = std::string(GLOWBAR_ARTEFACT_DIR) + "/player-window.png";
	EXPECT_EQ(write_screen_png(shot, frame.IntegerWidth() + 1, frame.IntegerHeight() + 1, artefact),
	          B_OK);

	// "Preferences…" opens the add-on's own window; the player still quits cleanly with it open.
	ASSERT_TRUE(click(frame, view_in_player_window("prefs")));
	BRect prefs;
	EXPECT_TRUE(wait_for_x_window(sDisplay, "LCD Settings", &prefs))
	    << shown_windows() << player.Errors();
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(20000000), 0) << player.Errors();
}

TEST_F(PlayerWindowXvfbTest, ButtonsReachTheAddOnAndTheQuitKeyEndsThePlayer)
{
	CPlayerOnXvfb run(sDisplay);
	CPlayerProcess player(run.Run(kBinDir, {"--addon", RECORDER_ADDON, "--duration", "60"}));
	ASSERT_TRUE(player.Started());
	BRect frame;
	ASSERT_TRUE(wait_for_x_window(sDisplay, kPlayerWindowTitle, &frame))
	    << shown_windows() << player.Errors();

	ASSERT_TRUE(click(frame, view_in_player_window("prefs")));
	EXPECT_TRUE(wait_for([&] { return has_line(run.CallLog(), "prefs"); }));
	ASSERT_TRUE(click(frame, view_in_player_window("about")));
	EXPECT_TRUE(wait_for([&] { return has_line(run.CallLog(), "about"); }));

	ASSERT_TRUE(run_xdotool({"key", "q"}));
	EXPECT_EQ(player.Wait(20000000), 0) << player.Errors();
	const std::vector<std::string> calls = lines_of(run.CallLog());
	ASSERT_FALSE(calls.empty());
	EXPECT_EQ(calls.back(), "delete");
	// The window kept its place for the next run.
	EXPECT_TRUE(std::filesystem::exists(std::string(getenv("XDG_CONFIG_HOME")) +
	                                    "/glowbar/player.settings"));
}
