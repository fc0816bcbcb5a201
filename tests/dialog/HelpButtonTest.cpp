// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/dialog/HelpButton.h>

#include <addon/dialog/Color.h>
#include <tests/dialog/PixelChecks.h>
#include <tests/harness/WindowHarness.h>

#include <Font.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>

// Checks the help button's preferred size against font metrics, then its drawn colours against a
// table of states. Each state gets a new panel, button and window, so no focus or value carries
// over to the next.
TEST(HelpButtonTest, PreferredSizeIsASquareFromTheFont)
{
	// The 5 x 5 frame is far smaller than the expected size, so a result copied from the frame
	// would fail.
	CHelpButton help(BRect(0, 0, 5, 5), "h", NULL, B_FOLLOW_NONE, 0);
	font_height height;
	help.GetFontHeight(&height);
	float width = -1, side = -1;
	help.GetPreferredSize(&width, &side);
	EXPECT_EQ(width, height.ascent + height.descent + 12);
	EXPECT_EQ(side, width);

	// A changed font must change the size, and the width may be left out by passing NULL.
	BFont large(be_plain_font);
	large.SetSize(30);
	help.SetFont(&large);
	float onlyHeight = -1;
	help.GetPreferredSize(NULL, &onlyHeight);
	large.GetHeight(&height);
	EXPECT_EQ(onlyHeight, height.ascent + height.descent + 12);
}

TEST(HelpButtonTest, RingAndMarkColoursFollowTheState)
{
	enum class State
	{
		Disabled,
		Pressed,
		Focused,
		Plain
	};
	struct Case
	{
		State state;
		rgb_color halo;
		rgb_color mark;
	};
	// Disabled and Plain share a halo, so only the mark, 128 against 0, tells them apart.
	const Case cases[] = {
	    {State::Disabled, {200, 200, 200, 255}, {128, 128, 128, 255}},
	    {State::Pressed, {55, 55, 55, 255}, {255, 255, 255, 255}},
	    {State::Focused, {200, 200, 255, 255}, {0, 0, 229, 255}},
	    {State::Plain, {200, 200, 200, 255}, {0, 0, 0, 255}},
	};
	for (const Case& c : cases) {
		CPanel* panel = new CPanel(ui_color(B_PANEL_BACKGROUND_COLOR));
		CHelpButton* help = new CHelpButton(BRect(10, 10, 50, 50), "HelpButton", NULL,
		                                    B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
		panel->AddChild(help);
		CWindowHarness window(panel, "HelpStates");
		{
			CWindowLock lock(window.Messenger());
			switch (c.state) {
			case State::Disabled:
				// Disabled wins over focus and a pressed value.
				help->MakeFocus(true);
				help->SetValue(B_CONTROL_ON);
				help->SetEnabled(false);
				break;
			case State::Pressed:
				help->SetValue(B_CONTROL_ON);
				break;
			case State::Focused:
				help->MakeFocus(true);
				break;
			case State::Plain:
				break;
			}
			help->Invalidate();
		}
		ASSERT_TRUE(window.Sync());
		window.SaveArtefact(("help-button-" + std::to_string(int(c.state))).c_str());
		// The ring runs through (6, 20) of the 40 x 40 button, left of its centre: the thin mark
		// line on it, the thick halo one pixel either side.
		const int index = int(c.state);
		// The button starts at (10, 10), so its point (6, 20) is (16, 30) in the window.
		EXPECT_TRUE(near(window.Pixel(BPoint(16, 30)), c.mark))
		    << index << ": " << describe(window.Pixel(BPoint(16, 30)));
		EXPECT_TRUE(near(window.Pixel(BPoint(15, 30)), c.halo))
		    << index << ": " << describe(window.Pixel(BPoint(15, 30)));
		EXPECT_TRUE(near(window.Pixel(BPoint(17, 30)), c.halo))
		    << index << ": " << describe(window.Pixel(BPoint(17, 30)));
		// The "?" in the middle is drawn in the mark colour.
		int markPixels = 0;
		// The box is centred on (30, 30), the middle of the button, and its corners lie 10 pixels
		// away. The ring passes 14 pixels from the centre, so its mark-coloured line isn't counted
		// as part of the "?".
		for (int y = 22; y <= 38; y++)
			for (int x = 24; x <= 36; x++)
				markPixels += near(window.Pixel(BPoint(x, y)), c.mark, 40);
		EXPECT_GT(markPixels, 6) << index;
	}
}
