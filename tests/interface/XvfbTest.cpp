// SPDX-License-Identifier: GPL-2.0-or-later
// Real windows on a real X server: a private Xvfb started by the test, SDL showing the window,
// xdotool clicking and typing like a user, and the X server's own pixels read back.

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/WindowTestSupport.h>
#include <tests/harness/XvfbDisplay.h>

#include <Alert.h>
#include <Button.h>
#include <CheckBox.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string sDisplay;

std::vector<uint32> screenshot(BRect rect)
{
	return grab_screen(sDisplay, rect);
}

bool screen_shows(const BMessenger& window, BRect frame)
{
	if (!sync_window(window))
		return false;
	window_image image;
	if (!get_window_image(window, &image))
		return false;
	std::vector<uint32> shown = screenshot(frame);
	if (shown.size() != image.pixels.size())
		return false;
	for (size_t i = 0; i < shown.size(); i++) {
		if (shown[i] != (image.pixels[i] & 0xffffff))
			return false;
	}
	return true;
}

class XvfbTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		if (!xvfb_installed())
			return;
		// Before the display thread starts, so that at exit the thread stops first and the
		// server goes last.
		sDisplay = start_xvfb_for_windows();
	}
	void SetUp() override
	{
		if (!xvfb_installed())
			GTEST_SKIP() << "Xvfb and xdotool are not installed (./glowbar deps installs them)";
		ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
	}
};

} // namespace

TEST_F(XvfbTest, RealWindowIsShownClickedAndTypedIntoLikeByAUser)
{
	CMessageCollector* collector = new CMessageCollector;
	const BRect frame(100, 100, 299, 199);
	BWindow* window = new BWindow(frame, "Xvfb window", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	                              B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	BMessenger messenger(window);
	BButton* button =
	    new BButton(BRect(50, 40, 149, 69), "button", "Click me", new BMessage('clik'));
	BCheckBox* check = new BCheckBox(BRect(20, 10, 180, 30), "check", "Check me", NULL);
	window->AddChild(button);
	window->AddChild(check);
	button->SetTarget(collector);
	window->SetDefaultButton(button);
	window->Show();
	EXPECT_TRUE(wait_for([&] { return screen_shows(messenger, frame); }))
	    << "the X server never showed the window's image";

	// A click on the check box (window point (30, 20)), then on the button, by the pointer.
	ASSERT_TRUE(run_xdotool({"mousemove", "130", "120", "click", "1"}));
	ASSERT_TRUE(wait_for([&] {
		CWindowLock lock(messenger);
		return check->Value() == B_CONTROL_ON;
	}));
	ASSERT_TRUE(run_xdotool({"mousemove", "200", "155", "click", "1"}));
	ASSERT_TRUE(wait_for([&] { return collector->Count('clik') == 1; }));
	// Return goes to the default button.
	ASSERT_TRUE(run_xdotool({"key", "Return"}));
	ASSERT_TRUE(wait_for([&] { return collector->Count('clik') == 2; }));

	// What the X server shows is what the window drew: the check mark included.
	EXPECT_TRUE(wait_for([&] { return screen_shows(messenger, frame); }));
	std::vector<uint32> shown = screenshot(frame);
	int dark = 0;
	for (int y = 16; y <= 24; y++)
		for (int x = 24; x <= 30; x++)
			dark += ((shown[y * 200 + x] >> 16) & 0xff) < 100;
	EXPECT_GT(dark, 5) << "no check mark on the screen";

	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
	quit_looper(collector);
}

namespace {

bool click_screen(BPoint where)
{
	return run_xdotool(
	    {"mousemove", std::to_string((int)where.x), std::to_string((int)where.y), "click", "1"});
}

window_record record_of(const BMessenger& window)
{
	for (const window_record& record : list_windows()) {
		if (record.window == window)
			return record;
	}
	return window_record();
}

} // namespace

TEST_F(XvfbTest, MenuOpensUnderItsFieldAndAlertAnswersARealClick)
{
	const BRect frame(300, 200, 559, 319);
	BWindow* window = new BWindow(frame, "Xvfb menu", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	                              B_NOT_RESIZABLE);
	BMessenger messenger(window);
	BPopUpMenu* menu = new BPopUpMenu("<Pick one>");
	menu->AddItem(new BMenuItem("20x2", NULL));
	menu->AddItem(new BMenuItem("40x2", NULL));
	BMenuField* field = new BMenuField(BRect(10, 10, 200, 30), "SizeSel", "Size", menu);
	field->SetDivider(40);
	window->AddChild(field);
	window->Show();
	ASSERT_TRUE(wait_for([&] { return screen_shows(messenger, frame); }));

	ASSERT_TRUE(click_screen(BPoint(300 + 100, 200 + 20)));
	BMessenger menuWindow = wait_for_window("<Pick one>");
	ASSERT_TRUE(menuWindow.IsValid());
	BRect menuFrame = record_of(menuWindow).frame;
	EXPECT_EQ(menuFrame.LeftTop(), BPoint(300 + 10 + 40, 200 + 30 + 1));
	EXPECT_TRUE(wait_for([&] { return screen_shows(menuWindow, menuFrame); }))
	    << "the menu is not on the screen under its field";
	font_height height;
	be_plain_font->GetHeight(&height);
	float itemHeight = std::ceil(height.ascent + height.descent) + 6;
	ASSERT_TRUE(click_screen(menuFrame.LeftTop() + BPoint(30, 1 + itemHeight * 1.5f)));
	ASSERT_TRUE(wait_for_window_to_close(menuWindow));
	ASSERT_TRUE(wait_for([&] {
		CWindowLock lock(messenger);
		return strcmp(field->MenuLabel(), "40x2") == 0;
	}));
	// The keyboard is back with the window once the menu has closed.
	ASSERT_TRUE(run_xdotool({"key", "Tab"}));
	EXPECT_TRUE(wait_for([&] {
		CWindowLock lock(messenger);
		return field->IsFocus();
	}));

	// A click anywhere else closes the menu without a choice.
	ASSERT_TRUE(click_screen(BPoint(300 + 100, 200 + 20)));
	menuWindow = wait_for_window("<Pick one>");
	ASSERT_TRUE(menuWindow.IsValid());
	ASSERT_TRUE(wait_for([&] { return screen_shows(menuWindow, menuFrame); }));
	ASSERT_TRUE(click_screen(BPoint(300 + 150, 200 + 100)));
	ASSERT_TRUE(wait_for_window_to_close(menuWindow));
	{
		CWindowLock lock(messenger);
		EXPECT_STREQ(field->MenuLabel(), "40x2");
		EXPECT_FALSE(field->IsMenuOpen());
	}

	BAlert* alert = new BAlert("Xvfb alert", "Click a button", "Left", "Right");
	std::atomic<int32> answer{-2};
	std::thread go([&] { answer = alert->Go(); });
	BMessenger alertWindow = wait_for_window("Xvfb alert");
	ASSERT_TRUE(alertWindow.IsValid());
	BRect alertFrame = record_of(alertWindow).frame;
	ASSERT_TRUE(wait_for([&] { return screen_shows(alertWindow, alertFrame); }));
	BRect left = view_rect_in_window(alertWindow, "Left");
	const BPoint onLeft =
	    alertFrame.LeftTop() + BPoint((left.left + left.right) / 2, (left.top + left.bottom) / 2);
	// A click that reaches the alert before it knows it has the focus may only give it the
	// focus, as a user's first click on an inactive window does; like a user, click again.
	bool answered = false;
	for (int attempt = 0; attempt < 5 && !answered; attempt++) {
		EXPECT_TRUE(click_screen(onLeft));
		answered = wait_for([&] { return answer != -2; });
	}
	// Go() must return either way, or the thread could not be joined: Return presses the
	// default button.
	if (!answered)
		run_xdotool({"key", "Return"});
	go.join();
	EXPECT_TRUE(answered);
	EXPECT_EQ(answer, 0);

	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
}

TEST_F(XvfbTest, WindowsComingAndGoingWhileAnotherRedrawsLeaveTheProgramRunning)
{
	// Every redraw of the busy window wakes the display thread from the window's own thread,
	// while the display thread destroys the real windows of those that closed.
	const BRect busyFrame(500, 100, 599, 199);
	BWindow* busy = new BWindow(busyFrame, "Busy window", B_TITLED_WINDOW_LOOK,
	                            B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	BView* view = new BView(busy->Bounds(), "busy", B_FOLLOW_ALL, B_WILL_DRAW);
	busy->AddChild(view);
	BMessenger busyMessenger(busy);
	busy->Show();
	ASSERT_TRUE(wait_for([&] { return screen_shows(busyMessenger, busyFrame); }));
	std::atomic<bool> stop{false};
	std::thread redraws([&] {
		for (int32 shade = 0; !stop; shade++) {
			{
				CWindowLock lock(busyMessenger);
				view->SetViewColor(rgb_color{uint8(shade), 80, 160, 255});
				view->Invalidate();
			}
			// The window's thread draws and publishes in between.
			snooze(200);
		}
	});

	for (int32 round = 0; round < 40; round++) {
		const std::string title = "Passing window " + std::to_string(round);
		BWindow* passing = new BWindow(BRect(100, 300, 199, 349), title.c_str(),
		                               B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		BMessenger messenger(passing);
		passing->Show();
		BRect shown;
		ASSERT_TRUE(wait_for_x_window(sDisplay, title, &shown)) << title;
		quit_looper(passing);
		ASSERT_TRUE(wait_for_window_to_close(messenger)) << title;
	}
	stop = true;
	redraws.join();

	// Still connected: the busy window's last picture reaches the screen.
	EXPECT_TRUE(wait_for([&] { return screen_shows(busyMessenger, busyFrame); }));
	quit_looper(busy);
	EXPECT_TRUE(wait_for_window_to_close(busyMessenger));
}

TEST_F(XvfbTest, ProgramsQuittingWithWindowsOpenExitCleanly)
{
	// The display thread destroys windows while other threads' wake-ups to them are still on
	// their way to the server; the server's late answers must not end a program at its exit.
	const int32 kRuns = 30;
	int32 failures = 0;
	std::string firstFailure;
	for (int32 run = 0; run < kRuns; run++) {
		// On this process's display; one still running after the timeout is killed.
		CPlayerProcess program({{QUIT_WITH_WINDOWS_OPEN_PATH}, {}, false});
		const std::optional<int> end = program.Wait(60 * 1000000LL);
		if (end != 0) {
			failures++;
			if (firstFailure.empty())
				firstFailure = "run " + std::to_string(run) +
				               (end ? " ended " + std::to_string(*end) : " did not end") + ": " +
				               program.Errors();
		}
	}
	EXPECT_EQ(failures, 0) << failures << " of " << kRuns
	                       << " runs failed; first: " << firstFailure;
}
