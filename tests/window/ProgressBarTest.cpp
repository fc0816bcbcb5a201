// SPDX-License-Identifier: GPL-2.0-or-later
// The progress bar and the title line under the LCD picture, off screen.

#include <tests/harness/WindowTestSupport.h>

#include <player/window/ProgressBar.h>
#include <player/window/TitleView.h>

#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A window holding one view, at the view's own size.
class CViewWindow
{
public:
	explicit CViewWindow(BView* view)
	{
		BRect frame = view->Frame();
		frame.OffsetTo(0, 0);
		BWindow* window = new BWindow(frame, "View", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		fMessenger = BMessenger(window);
		window->AddChild(view);
		window->Show();
	}
	~CViewWindow()
	{
		if (fMessenger.LockTarget()) {
			BLooper* looper;
			fMessenger.Target(&looper);
			looper->Quit();
		}
		EXPECT_TRUE(wait_for_window_to_close(fMessenger));
	}
	const BMessenger& Messenger() const { return fMessenger; }
	window_image Image()
	{
		window_image image;
		EXPECT_TRUE(sync_window(fMessenger));
		EXPECT_TRUE(get_window_image(fMessenger, &image));
		return image;
	}

private:
	BMessenger fMessenger;
};

} // namespace

TEST(ProgressBarTest, FillsTheShareHeardAndShowsBothTimes)
{
	CProgressBar* bar = new CProgressBar(BRect(0, 0, 299, 19), "progress", B_FOLLOW_NONE);
	CViewWindow window(bar);
	struct Case
	{
		bigtime_t elapsed;
		bigtime_t total;
		float value;
	} cases[] = {
	    {0, 60000000, 0},        {15000000, 60000000, 0.25f},
	    {60000000, 60000000, 1}, {90000000, 60000000, 1}, // past the end: full, never beyond
	    {5000000, -1, 0},                                 // unknown length: empty
	};
	for (const Case& c : cases) {
		BRect inside;
		int32 filled;
		{
			CWindowLock lock(window.Messenger());
			bar->SetProgress(c.elapsed, c.total);
			EXPECT_FLOAT_EQ(bar->Value(), c.value) << c.elapsed << "/" << c.total;
			inside = bar->BarInside();
			filled = bar->FilledWidth();
		}
		EXPECT_EQ(filled, std::lround(c.value * (inside.IntegerWidth() + 1)));
		const window_image image = window.Image();
		const int32 y = int32(inside.top + inside.bottom) / 2;
		const rgb_color empty = ui_color(B_DOCUMENT_BACKGROUND_COLOR);
		int32 shownFilled = 0;
		for (int32 x = int32(inside.left); x <= int32(inside.right); x++)
			shownFilled += !same_rgb(image.PixelAt(x, y), empty);
		EXPECT_EQ(shownFilled, filled) << c.elapsed << "/" << c.total;
	}

	// Both times are drawn beside the bar, and the bar's frame around it.
	{
		CWindowLock lock(window.Messenger());
		bar->SetProgress(75000000, 200000000);
	}
	const window_image image = window.Image();
	int32 leftInk = 0, rightInk = 0;
	BRect inside;
	{
		CWindowLock lock(window.Messenger());
		inside = bar->BarInside();
	}
	for (int32 y = 0; y < image.height; y++) {
		for (int32 x = 0; x < image.width; x++) {
			const bool ink = image.PixelAt(x, y).red < 100;
			leftInk += ink && x < inside.left - 1;
			rightInk += ink && x > inside.right + 1;
		}
	}
	EXPECT_GT(leftInk, 10);
	EXPECT_GT(rightInk, 10);
}

TEST(TitleViewTest, LongTitlesEndInAnEllipsisWithinTheView)
{
	CTitleView* title = new CTitleView(BRect(0, 0, 119, 19), "title", B_FOLLOW_NONE);
	CViewWindow window(title);
	CWindowLock lock(window.Messenger());
	title->SetText("Short");
	EXPECT_EQ(title->ShownText(), "Short");
	const std::string long_title = "A very long title that no narrow window can show whole";
	title->SetText(long_title);
	const std::string shown = title->ShownText();
	ASSERT_GE(shown.size(), 4u);
	EXPECT_EQ(shown.substr(shown.size() - 3), "\xe2\x80\xa6");
	EXPECT_EQ(long_title.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0);
	EXPECT_LE(title->StringWidth(shown.c_str()), 120);
	// No character is cut in half.
	title->SetText("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
	               "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
	const std::string accents = title->ShownText();
	EXPECT_EQ((accents.size() - 3) % 2, 0u);
}
