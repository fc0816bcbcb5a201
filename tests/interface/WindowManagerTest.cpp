// SPDX-License-Identifier: GPL-2.0-or-later
// Real windows under a real window manager: a private Xvfb with openbox, xdotool resizing and
// moving windows as a user's drag would, and the X server's own view of each window.

#include <tests/harness/WindowTestSupport.h>
#include <tests/harness/XWindowWatch.h>
#include <tests/harness/XvfbDisplay.h>

#include <Window.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string sDisplay;
bool sManaged = false; // openbox runs

// A window manager settles a new window in a few steps (frame, place, stacking); a window that
// fights it gets hundreds of configure events a second.
constexpr int32 kFewConfigureEvents = 4;
constexpr bigtime_t kWatchedSpan = 1000000;

BWindow* show_window(const char* title, BRect frame)
{
	BWindow* window =
	    new BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE);
	window->Show();
	return window;
}

BRect frame_of(BWindow* window)
{
	CWindowLock lock{BMessenger(window)};
	return lock.Window() != NULL ? lock.Window()->Frame() : BRect();
}

// Quits WINDOW and tells whether it went away in time.
bool close_window(BWindow* window)
{
	BMessenger messenger(window);
	quit_looper(window);
	return wait_for_window_to_close(messenger);
}

bool same_size(BRect a, BRect b)
{
	return a.Width() == b.Width() && a.Height() == b.Height();
}

// The window and the X server agree on where it is and how big.
bool settled(BWindow* window, const CXWindowWatch& watch)
{
	return frame_of(window) == watch.Frame();
}

// The configure events that come within the watched span, when nothing else asks for any.
int32 configure_events_while_left_alone(CXWindowWatch& watch)
{
	watch.TakeConfigureEvents();
	const bigtime_t end = system_time() + kWatchedSpan;
	int32 count = 0;
	while (system_time() < end) {
		count += watch.TakeConfigureEvents();
		snooze(10000);
	}
	return count + watch.TakeConfigureEvents();
}

std::string id_of(const CXWindowWatch& watch)
{
	return std::to_string(watch.Id());
}

class WindowManagerTest : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		if (!xvfb_installed() || !openbox_installed())
			return;
		sDisplay = start_xvfb_for_windows();
	}
	void SetUp() override
	{
		if (!xvfb_installed() || !openbox_installed())
			GTEST_SKIP() << "Xvfb, xdotool and openbox are needed (./glowbar deps installs them)";
		ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
	}
	void StartWindowManager()
	{
		ASSERT_TRUE(start_window_manager(sDisplay)) << "openbox did not start";
		sManaged = true;
	}
};

} // namespace

TEST_F(WindowManagerTest, AWindowShownBeforeTheWindowManagerStaysAnOrdinaryWindow)
{
	if (sManaged)
		GTEST_SKIP() << "needs to run before the window manager starts";
	BWindow* main = show_window("Shown first", BRect(50, 50, 349, 249));
	CXWindowWatch mainWatch(sDisplay, "Shown first");
	ASSERT_TRUE(mainWatch.IsValid());
	// Transient for the root window, openbox would keep it above every later window.
	EXPECT_FALSE(mainWatch.HasTransientHint());

	StartWindowManager();
	BWindow* dialog = show_window("Shown later", BRect(100, 100, 299, 199));
	CXWindowWatch dialogWatch(sDisplay, "Shown later");
	ASSERT_TRUE(dialogWatch.IsValid());
	EXPECT_FALSE(dialogWatch.HasTransientHint());
	EXPECT_TRUE(wait_for([&] { return dialogWatch.IsAbove(mainWatch); }))
	    << "the later window opened behind the first";

	for (BWindow* window : {main, dialog})
		EXPECT_TRUE(close_window(window));
}

TEST_F(WindowManagerTest, SizesAndPlacesFromTheWindowSystemHoldWithoutAFight)
{
	StartWindowManager();
	BWindow* window = show_window("Resized by the user", BRect(100, 100, 399, 249));
	CXWindowWatch watch(sDisplay, "Resized by the user");
	ASSERT_TRUE(watch.IsValid());
	// openbox frames and places it; the window follows.
	ASSERT_TRUE(wait_for([&] { return settled(window, watch); }));

	// What a drag of the window's corner ends with.
	ASSERT_TRUE(run_xdotool({"windowsize", id_of(watch), "500", "300"}));
	EXPECT_TRUE(wait_for([&] {
		return same_size(watch.Frame(), BRect(0, 0, 499, 299)) && settled(window, watch);
	})) << watch.Frame().Width() + 1
	    << "x" << watch.Frame().Height() + 1;
	EXPECT_LE(configure_events_while_left_alone(watch), kFewConfigureEvents);
	EXPECT_TRUE(same_size(watch.Frame(), BRect(0, 0, 499, 299)));

	// And of a drag of its title bar.
	const BRect before = watch.Frame();
	ASSERT_TRUE(run_xdotool({"windowmove", id_of(watch), "300", "200"}));
	BRect moved;
	EXPECT_TRUE(wait_for([&] {
		moved = watch.Frame();
		return moved.LeftTop() != before.LeftTop() && settled(window, watch);
	}));
	EXPECT_LE(configure_events_while_left_alone(watch), kFewConfigureEvents);
	EXPECT_EQ(watch.Frame(), moved);

	// The program's own resize still reaches the screen.
	{
		CWindowLock lock{BMessenger(window)};
		lock.Window()->ResizeTo(349, 199);
	}
	EXPECT_TRUE(wait_for(
	    [&] { return same_size(watch.Frame(), BRect(0, 0, 349, 199)) && settled(window, watch); }));

	EXPECT_TRUE(close_window(window));
}

TEST_F(WindowManagerTest, TheLeastSizeHoldsWhenTheUserMakesTheWindowSmaller)
{
	StartWindowManager();
	BWindow* window = show_window("Least size", BRect(100, 100, 399, 249));
	{
		CWindowLock lock{BMessenger(window)};
		lock.Window()->SetSizeLimits(249, B_MAX_WINDOW_SIZE, 119, B_MAX_WINDOW_SIZE);
	}
	CXWindowWatch watch(sDisplay, "Least size");
	ASSERT_TRUE(watch.IsValid());
	int32 width = 0, height = 0;
	EXPECT_TRUE(wait_for([&] {
		return watch.GetMinimumSize(&width, &height) && width == 250 && height == 120;
	})) << width
	    << "x" << height;

	ASSERT_TRUE(run_xdotool({"windowsize", id_of(watch), "100", "60"}));
	EXPECT_TRUE(wait_for([&] {
		return same_size(watch.Frame(), BRect(0, 0, 249, 119)) && settled(window, watch);
	})) << watch.Frame().Width() + 1
	    << "x" << watch.Frame().Height() + 1;

	// The program cannot go below it either.
	{
		CWindowLock lock{BMessenger(window)};
		lock.Window()->ResizeTo(10, 10);
		EXPECT_TRUE(same_size(lock.Window()->Frame(), BRect(0, 0, 249, 119)));
	}

	EXPECT_TRUE(close_window(window));
}

// The window manager's frame goes around the content: a window's frame is its content's place,
// when it opens and when it moves, so a place saved from Frame() and given back holds.
TEST_F(WindowManagerTest, AWindowsContentLiesWhereItsFrameSaysUnderTheWindowManagersFrame)
{
	StartWindowManager();
	const BRect asked(120, 140, 419, 289);
	BWindow* window = show_window("Placed", asked);
	CXWindowWatch watch(sDisplay, "Placed");
	ASSERT_TRUE(watch.IsValid());
	EXPECT_TRUE(wait_for([&] { return settled(window, watch) && watch.Frame() == asked; }))
	    << "asked for " << asked.left << "," << asked.top << ", the content is at "
	    << watch.Frame().left << "," << watch.Frame().top;
	EXPECT_LE(configure_events_while_left_alone(watch), kFewConfigureEvents);

	{
		CWindowLock lock{BMessenger(window)};
		lock.Window()->MoveTo(200, 220);
	}
	const BRect moved = asked.OffsetToCopy(200, 220);
	EXPECT_TRUE(wait_for([&] { return settled(window, watch) && watch.Frame() == moved; }))
	    << "the content is at " << watch.Frame().left << "," << watch.Frame().top;
	const BRect saved = frame_of(window);
	EXPECT_TRUE(close_window(window));

	// Opened again where it was left.
	window = show_window("Placed again", saved);
	CXWindowWatch again(sDisplay, "Placed again");
	ASSERT_TRUE(again.IsValid());
	EXPECT_TRUE(wait_for([&] { return settled(window, again) && again.Frame() == moved; }))
	    << "the content is at " << again.Frame().left << "," << again.Frame().top;
	EXPECT_TRUE(close_window(window));
}
