// SPDX-License-Identifier: GPL-2.0-or-later
// The real glowbar-player with its window on a private X server: the window appears, its LCD
// picture moves with the music, and its buttons and keys reach the add-on and the player when
// xdotool clicks and types like a user.

#include <tests/harness/DotGrid.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/harness/XWindowWatch.h>
#include <tests/harness/XvfbDisplay.h>
#include <tests/window/PlayerOnXvfb.h>

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ModulePicture.h>
#include <player/window/PlayerWindow.h>

#include <WindowTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
std::string sDisplay;

// Controls that do nothing, for a twin of the player's window laid out off screen.
class CIdleControls : public IPlayerControls
{
public:
	void TogglePause() override {}
	void Next() override {}
	void Previous() override {}
	bool HasNext() const override { return true; }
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

bool has_line(const std::string& path, const std::string& line)
{
	const std::vector<std::string> lines = lines_of(read_file(path));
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

	// Starts the player with arguments and waits for its window, whose frame on the screen it
	// gives.
	void Start(const std::vector<std::string>& arguments, BRect* frame)
	{
		fPlayer = std::make_unique<CPlayerProcess>(fRun.Run(kBinDir, arguments));
		ASSERT_TRUE(fPlayer->Started());
		ASSERT_TRUE(wait_for_x_window(sDisplay, kPlayerWindowTitle, frame))
		    << shown_windows() << fPlayer->Errors();
	}

	CPlayerOnXvfb fRun{sDisplay};
	std::unique_ptr<CPlayerProcess> fPlayer; // after fRun: the player ends before its folders go
};

} // namespace

TEST_F(PlayerWindowXvfbTest, WindowShowsTheLcdMovingWithTheMusic)
{
	ASSERT_TRUE(fRun.WriteAddOnSettings(false));
	BRect frame;
	ASSERT_NO_FATAL_FAILURE(Start({"--duration", "60"}, &frame));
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
	ASSERT_EQ(shot.size(), size_t(frame.IntegerWidth() + 1) * size_t(frame.IntegerHeight() + 1));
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
	    << shown_windows() << fPlayer->Errors();
	fPlayer->Signal(SIGTERM);
	EXPECT_EQ(fPlayer->Wait(20000000), 0) << fPlayer->Errors();
}

TEST_F(PlayerWindowXvfbTest, ButtonsReachTheAddOnAndTheQuitKeyEndsThePlayer)
{
	BRect frame;
	ASSERT_NO_FATAL_FAILURE(Start({"--addon", RECORDER_ADDON, "--duration", "60"}, &frame));

	ASSERT_TRUE(click(frame, view_in_player_window("prefs")));
	EXPECT_TRUE(wait_for([&] { return has_line(fRun.CallLog(), "prefs"); }));
	ASSERT_TRUE(click(frame, view_in_player_window("about")));
	EXPECT_TRUE(wait_for([&] { return has_line(fRun.CallLog(), "about"); }));

	ASSERT_TRUE(run_xdotool({"key", "q"}));
	EXPECT_EQ(fPlayer->Wait(20000000), 0) << fPlayer->Errors();
	const std::vector<std::string> calls = lines_of(read_file(fRun.CallLog()));
	ASSERT_FALSE(calls.empty());
	EXPECT_EQ(calls.back(), "delete");
	// The window kept its place for the next run.
	EXPECT_TRUE(std::filesystem::exists(std::string(getenv("XDG_CONFIG_HOME")) +
	                                    "/glowbar/player.settings"));
}

namespace {

// The module's bezel, the same whatever the backlight.
bool is_bezel(uint32 pixel)
{
	const picture_colour bezel = colours_for(CModuleScreen(20, 2)).bezel;
	const auto near = [](uint32 value, double share) {
		return std::abs(int(value & 0xff) - int(share * 255 + 0.5)) <= 1;
	};
	return near(pixel >> 16, bezel.red) && near(pixel >> 8, bezel.green) && near(pixel, bezel.blue);
}

// What is uneven about the LCD picture's dots in a shot of the window, across and down; the
// picture is found by its bezel, the glass inside it by its colour.
std::string uneven_picture(const std::vector<uint32>& shot, int32 width, BRect lcd)
{
	const auto at = [&](int32 x, int32 y) { return shot[size_t(y) * size_t(width) + size_t(x)]; };
	BRect picture;
	bool found = false;
	for (int32 y = int32(lcd.top); y <= int32(lcd.bottom); y++)
		for (int32 x = int32(lcd.left); x <= int32(lcd.right); x++)
			if (is_bezel(at(x, y))) {
				picture = found ? picture | BRect(x, y, x, y) : BRect(x, y, x, y);
				found = true;
			}
	if (!found)
		return "no picture";
	const int32 middle = int32(picture.top + picture.bottom) / 2;
	int32 x = int32(picture.left);
	while (x < picture.right && is_bezel(at(x, middle)))
		x++;
	const uint32 glass = at(x, middle);
	// The glass: what the bezel holds.
	BRect inside(x, picture.top, picture.right, picture.bottom);
	while (inside.top < middle && is_bezel(at(x, int32(inside.top))))
		inside.top++;
	while (inside.bottom > middle && is_bezel(at(x, int32(inside.bottom))))
		inside.bottom--;
	while (inside.right > x && is_bezel(at(int32(inside.right), middle)))
		inside.right--;
	const auto dot = [&](int32 x, int32 y) {
		const uint32 pixel = at(x, y);
		return pixel != glass && !is_bezel(pixel);
	};
	const int32 left = int32(inside.left), top = int32(inside.top);
	const std::string across = uneven_dots(
	    [&](int32 i) {
		    for (int32 y = top; y <= int32(inside.bottom); y++)
			    if (dot(left + i, y))
				    return true;
		    return false;
	    },
	    inside.IntegerWidth() + 1, 20, CModuleScreen::kDotColumns);
	const std::string down = uneven_dots(
	    [&](int32 i) {
		    for (int32 x = left; x <= int32(inside.right); x++)
			    if (dot(x, top + i))
				    return true;
		    return false;
	    },
	    inside.IntegerHeight() + 1, 2, CModuleScreen::kDotRows);
	return across.empty() && down.empty() ? "" : "across: " + across + "; down: " + down;
}

} // namespace

TEST_F(PlayerWindowXvfbTest, AtEverySizeTheLcdsDotsAreEven)
{
	ASSERT_TRUE(fRun.WriteAddOnSettings(true));
	BRect natural;
	ASSERT_NO_FATAL_FAILURE(Start({"--duration", "60"}, &natural));
	const BRect lcd = view_in_player_window("lcd");
	const CXWindowWatch watch(sDisplay, kPlayerWindowTitle);
	ASSERT_NE(watch.Id(), 0ul) << shown_windows();
	const std::string id = std::to_string(watch.Id());
	int32 leastWidth = 0, leastHeight = 0;
	ASSERT_TRUE(watch.GetMinimumSize(&leastWidth, &leastHeight));

	struct Size
	{
		const char* name;
		int32 width, height; // asked of the window; the least size holds below it
	};
	const Size sizes[] = {{"small", 200, 100},
	                      {"natural", natural.IntegerWidth() + 1, natural.IntegerHeight() + 1},
	                      {"large", 900, 420}};
	for (const Size& size : sizes) {
		SCOPED_TRACE(size.name);
		ASSERT_TRUE(run_xdotool(
		    {"windowsize", id, std::to_string(size.width), std::to_string(size.height)}));
		// The window takes the size asked, but never less than its least size.
		const int32 width = std::max(size.width, leastWidth);
		const int32 height = std::max(size.height, leastHeight);
		// The picture follows the window's size: the LCD view grows with it.
		BRect frame;
		std::string uneven;
		std::vector<uint32> shot;
		const bool even = wait_for([&] {
			if (!find_x_window(sDisplay, kPlayerWindowTitle, &frame) ||
			    frame.IntegerWidth() + 1 != width || frame.IntegerHeight() + 1 != height)
				return false;
			BRect view = lcd;
			view.right += frame.Width() - natural.Width();
			view.bottom += frame.Height() - natural.Height();
			shot = grab_screen(sDisplay, frame);
			if (shot.empty())
				return false;
			uneven = uneven_picture(shot, frame.IntegerWidth() + 1, view);
			return uneven.empty();
		});
		EXPECT_TRUE(even) << uneven << " at " << frame.IntegerWidth() + 1 << "x"
		                  << frame.IntegerHeight() + 1 << ", expected " << width << "x" << height;
		const std::string artefact =
		    std::string(GLOWBAR_ARTEFACT_DIR) + "/player-window-" + size.name + ".png";
		EXPECT_EQ(
		    write_screen_png(shot, frame.IntegerWidth() + 1, frame.IntegerHeight() + 1, artefact),
		    B_OK);
	}
	fPlayer->Signal(SIGTERM);
	EXPECT_EQ(fPlayer->Wait(20000000), 0) << fPlayer->Errors();
}
