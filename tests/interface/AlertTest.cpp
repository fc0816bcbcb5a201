// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <Alert.h>
#include <Button.h>
#include <Invoker.h>
#include <TextView.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs Go() in a thread of its own, as a player's thread would.
class CAlertRunner
{
public:
	explicit CAlertRunner(BAlert* alert)
	    : fThread([this, alert] {
		      fAnswer = alert->Go();
		      fDone = true;
	      })
	{
	}
	~CAlertRunner() { fThread.join(); }
	bool Done() const { return fDone; }
	int32 Answer() const { return fAnswer; }

private:
	std::atomic<int32> fAnswer{-2};
	std::atomic<bool> fDone{false};
	std::thread fThread;
};

} // namespace

TEST(AlertTest, ShortcutKeyAnswersWithItsButton)
{
	BAlert* alert = new BAlert("Question", "Keep the new settings?", "Revert", "Keep", NULL,
	                           B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	EXPECT_EQ(alert->Shortcut(0), B_ESCAPE);
	CAlertRunner runner(alert);
	BMessenger window = wait_for_window("Question");
	ASSERT_TRUE(window.IsValid());
	ASSERT_TRUE(sync_window(window));
	EXPECT_FALSE(runner.Done());
	post_key(window, B_ESCAPE);
	ASSERT_TRUE(wait_for_window_to_close(window));
	ASSERT_TRUE(wait_for([&] { return runner.Done(); }));
	EXPECT_EQ(runner.Answer(), 0);
}

TEST(AlertTest, ClickOrEnterAnswersWithTheButtonsIndex)
{
	BAlert* alert = new BAlert("Three", "Pick one", "One", "Two", "Three");
	CAlertRunner runner(alert);
	BMessenger window = wait_for_window("Three");
	ASSERT_TRUE(window.IsValid());
	ASSERT_EQ(post_click_on_view(window, "Two"), B_OK);
	ASSERT_TRUE(wait_for([&] { return runner.Done(); }));
	EXPECT_EQ(runner.Answer(), 1);
	EXPECT_TRUE(wait_for_window_to_close(window));

	BAlert* second = new BAlert("Enter", "The last button is the default", "Cancel", "OK");
	CAlertRunner secondRunner(second);
	window = wait_for_window("Enter");
	ASSERT_TRUE(window.IsValid());
	post_key(window, B_ENTER);
	ASSERT_TRUE(wait_for([&] { return secondRunner.Done(); }));
	EXPECT_EQ(secondRunner.Answer(), 1);
}

TEST(AlertTest, AsynchronousGoSendsTheAnswerToTheInvokersTarget)
{
	CMessageCollector* collector = new CMessageCollector;
	BAlert* alert = new BAlert("Async", "Answer later", "No", "Yes");
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('answ'), collector)), B_OK);
	BMessenger window = wait_for_window("Async");
	ASSERT_TRUE(window.IsValid());
	post_click_on_view(window, "No");
	ASSERT_TRUE(wait_for([&] { return collector->Count('answ') == 1; }));
	int32 which = -1;
	EXPECT_EQ(collector->Received().front().FindInt32("which", &which), B_OK);
	EXPECT_EQ(which, 0);
	EXPECT_TRUE(wait_for_window_to_close(window));
	quit_looper(collector);
}

TEST(AlertTest, ShowsItsIconTextAndButtonsAndGrowsWithStyledText)
{
	BAlert* alert = new BAlert("Styled", "Glowbar Plugin\nVersion 1.1\n\nA few words", "OK", NULL,
	                           NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	EXPECT_EQ(alert->CountButtons(), 1);
	EXPECT_STREQ(alert->ButtonAt(0)->Label(), "OK");
	EXPECT_TRUE(alert->ButtonAt(0)->IsDefault());
	EXPECT_GE(alert->ButtonAt(0)->Bounds().Width(), 75 + 6);
	float heightBefore = alert->Bounds().Height();

	// As an About box does it: a large first line, then the alert fits its new text.
	BTextView* text = alert->TextView();
	text->SetStylable(true);
	text_run_array* runs = BTextView::AllocRunArray(2);
	runs->runs[0].offset = 0;
	runs->runs[0].font = *be_plain_font;
	runs->runs[0].font.SetSize(20);
	runs->runs[0].color = {0, 0, 0, 255};
	runs->runs[1].offset = 15;
	runs->runs[1].font = *be_plain_font;
	runs->runs[1].color = {0, 0, 0, 255};
	text->SetRunArray(0, text->TextLength(), runs);
	BTextView::FreeRunArray(runs);
	BView* top = alert->ChildAt(0);
	top->ResizeToPreferred();
	alert->ResizeTo(top->Bounds().Width(), top->Bounds().Height());
	EXPECT_GT(alert->Bounds().Height(), heightBefore);
	EXPECT_EQ(alert->Bounds(), top->Bounds());

	alert->SetShortcut(0, B_ESCAPE);
	CAlertRunner runner(alert);
	BMessenger window = wait_for_window("Styled");
	ASSERT_TRUE(sync_window(window));
	window_image image;
	ASSERT_TRUE(get_window_image(window, &image));
	rgb_color icon = image.PixelAt(33, 12);
	EXPECT_GT(icon.red, 180); // the stop icon is red
	EXPECT_LT(icon.green, 80);
	rgb_color stripe = image.PixelAt(5, image.height - 5);
	EXPECT_TRUE(same_rgb(stripe, tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT)));
	// The OK button sits in the bottom right corner.
	BRect ok = view_rect_in_window(window, "OK");
	EXPECT_NEAR(ok.right, image.width - 1 - 10 + 3, 1);
	EXPECT_NEAR(ok.bottom, image.height - 1 - 10 + 3, 1);
	post_key(window, B_ESCAPE);
	ASSERT_TRUE(wait_for([&] { return runner.Done(); }));
	EXPECT_EQ(runner.Answer(), 0);
}
