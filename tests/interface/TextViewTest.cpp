// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <TextView.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const char* kText = "Glowbar Plugin\nVersion 1.1\n\nDrives a character LCD";

// Two runs: the first line large, the rest in the plain font, as an About box styles it.
text_run_array* two_runs(float firstSize)
{
	text_run_array* runs = BTextView::AllocRunArray(2);
	runs->runs[0].offset = 0;
	runs->runs[0].font = *be_plain_font;
	runs->runs[0].font.SetSize(firstSize);
	runs->runs[0].color = {0, 0, 0, 255};
	runs->runs[1].offset = (int32)(strchr(kText, '\n') - kText) + 1;
	runs->runs[1].font = *be_plain_font;
	runs->runs[1].color = {0, 0, 0, 255};
	return runs;
}

float font_line_height(float size)
{
	BFont font(be_plain_font);
	font.SetSize(size);
	font_height height;
	font.GetHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading);
}

} // namespace

TEST(TextViewTest, TwoRunsAtTwoSizesGiveLinesOfTwoHeights)
{
	for (float size : {20.0f, 30.0f}) {
		SCOPED_TRACE(size);
		BTextView view(BRect(0, 0, 299, 99), "text", BRect(0, 0, 299, 99), B_FOLLOW_NONE,
		               B_WILL_DRAW);
		view.SetText(kText);
		view.SetStylable(true);
		text_run_array* runs = two_runs(size);
		view.SetRunArray(0, view.TextLength(), runs);
		BTextView::FreeRunArray(runs);

		ASSERT_EQ(view.CountLines(), 4);
		EXPECT_FLOAT_EQ(view.LineHeight(0), font_line_height(size));
		EXPECT_FLOAT_EQ(view.LineHeight(1), font_line_height(12));
		EXPECT_FLOAT_EQ(view.LineHeight(2), font_line_height(12)); // the empty line
		EXPECT_FLOAT_EQ(view.TextHeight(0, 3), font_line_height(size) + 3 * font_line_height(12));

		// The size changes exactly at the start of the second line.
		BFont font;
		view.GetFontAndColor(14, &font); // the first line's newline
		EXPECT_FLOAT_EQ(font.Size(), size);
		view.GetFontAndColor(15, &font); // the V of "Version"
		EXPECT_FLOAT_EQ(font.Size(), 12);

		BFont large(be_plain_font);
		large.SetSize(size);
		EXPECT_NEAR(view.LineWidth(0), large.StringWidth("Glowbar Plugin"), 0.01);

		int32 length = 0;
		text_run_array* back = view.RunArray(0, view.TextLength(), &length);
		ASSERT_EQ(back->count, 2);
		EXPECT_EQ(back->runs[1].offset, 15);
		EXPECT_GT(length, 0);
		BTextView::FreeRunArray(back);
	}
}

TEST(TextViewTest, TextThatIsNotStylableTakesTheFirstRunForAllOfIt)
{
	BTextView view(BRect(0, 0, 299, 99), "text", BRect(0, 0, 299, 99), B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetText(kText);
	text_run_array* runs = two_runs(20);
	view.SetRunArray(0, view.TextLength(), runs);
	BTextView::FreeRunArray(runs);
	EXPECT_FLOAT_EQ(view.LineHeight(1), font_line_height(20));
}

TEST(TextViewTest, LongTextWrapsToTheWidthAndRewrapsWhenResized)
{
	BTextView view(BRect(0, 0, 99, 199), "text", BRect(5, 5, 94, 194), B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetText("Can't open default browser because nothing answers for text/html here");
	int32 narrowLines = view.CountLines();
	EXPECT_GT(narrowLines, 2);
	for (int32 line = 0; line < narrowLines; line++)
		EXPECT_LE(view.LineWidth(line), 90 + be_plain_font->StringWidth(" ") * 2) << line;
	float width, height;
	view.GetPreferredSize(&width, &height);
	EXPECT_FLOAT_EQ(width, 99);
	EXPECT_FLOAT_EQ(height, 5 + view.TextHeight(0, narrowLines - 1) + 5);

	view.SetTextRect(BRect(5, 5, 394, 194));
	EXPECT_LT(view.CountLines(), narrowLines);
	EXPECT_STREQ(view.Text(),
	             "Can't open default browser because nothing answers for text/html here");
	EXPECT_EQ(view.TextLength(), 69);
}

TEST(TextViewTest, LargeRunDrawsTallerGlyphs)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 299, 149), "Styled", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	BMessenger messenger(window);
	BTextView* view = new BTextView(BRect(0, 0, 299, 149), "text", BRect(4, 4, 295, 145),
	                                B_FOLLOW_NONE, B_WILL_DRAW);
	view->SetViewColor(255, 255, 255);
	view->SetText(kText);
	view->SetStylable(true);
	text_run_array* runs = two_runs(24);
	view->SetRunArray(0, view->TextLength(), runs);
	BTextView::FreeRunArray(runs);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(sync_window(messenger));
	window_image image;
	ASSERT_TRUE(get_window_image(messenger, &image));
	// The ink height of each line's capital letter: G on the first line, V on the second.
	auto ink_rows = [&](float top, float bottom) {
		int32 rows = 0;
		for (int32 y = (int32)top; y < (int32)bottom; y++) {
			bool inked = false;
			for (int32 x = 4; x < 30 && !inked; x++)
				inked = image.PixelAt(x, y).red < 128;
			rows += inked;
		}
		return rows;
	};
	float first = font_line_height(24);
	int32 large = ink_rows(4, 4 + first);
	int32 plain = ink_rows(4 + first, 4 + first + font_line_height(12));
	EXPECT_GT(large, plain * 1.6);
	EXPECT_GT(plain, 6);
	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
}
