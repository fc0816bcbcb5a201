// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <Alert.h>
#include <Invoker.h>
#include <Screen.h>

#include <gtest/gtest.h>

// A process without a display, as a player started without a screen: alerts must never wait
// for a user who cannot answer, while windows still live off screen.
TEST(NoDisplayTest, AlertGoWritesTitleAndTextAndAnswersZeroAtOnce)
{
	testing::internal::CaptureStderr();
	BAlert* alert = new BAlert("SerialError", "Can't open serial port\nReason: gone", "OK", NULL,
	                           NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	EXPECT_EQ(alert->Go(), 0);
	std::string written = testing::internal::GetCapturedStderr();
	EXPECT_EQ(written, "SerialError: Can't open serial port\nReason: gone\n");
	EXPECT_FALSE(find_window("SerialError").IsValid());
}

TEST(NoDisplayTest, AsynchronousAlertAnswersZeroThroughItsInvoker)
{
	CMessageCollector* collector = new CMessageCollector;
	testing::internal::CaptureStderr();
	BAlert* alert = new BAlert("OpenBrowser", "Can't open default browser", "OK");
	EXPECT_EQ(alert->Go(new BInvoker(new BMessage('answ'), collector)), B_OK);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("OpenBrowser"), std::string::npos);
	ASSERT_TRUE(wait_for([&] { return collector->Count('answ') == 1; }));
	int32 which = -1;
	collector->Received().front().FindInt32("which", &which);
	EXPECT_EQ(which, 0);
	quit_looper(collector);
}

TEST(NoDisplayTest, WindowsStillRunAndDrawOffScreen)
{
	BWindow* window = new BWindow(BRect(10, 10, 109, 59), "LCD Settings", B_TITLED_WINDOW_LOOK,
	                              B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	BMessenger messenger(window);
	window->Show();
	ASSERT_TRUE(sync_window(messenger));
	rgb_color pixel;
	ASSERT_TRUE(get_window_pixel(messenger, BPoint(50, 25), &pixel));
	EXPECT_TRUE(same_rgb(pixel, ui_color(B_PANEL_BACKGROUND_COLOR)));
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1023, 767));
	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
}
