// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/dialog/FlickerFreeButton.h>

#include <addon/dialog/Color.h>
#include <addon/dialog/HelpButton.h>
#include <tests/dialog/PixelChecks.h>
#include <tests/harness/WindowHarness.h>

#include <Font.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>

// Puts flicker-free buttons on a green CPanel in a real window and reads back pixels to see which
// colour surrounds them. Button state is changed under the window lock, and pixels are read only
// after the lock is released and Sync succeeds, so the window can redraw in between. The corner
// pixels of the default frame are the probe for the colour the button took from its parent.
TEST(FlickerFreeButtonTest, AlwaysWantsFrameEvents)
{
	// Both buttons are given flags 0, so a set B_FRAME_EVENTS bit can't have come from the caller.
	CFlickerFreeButton button(BRect(0, 0, 50, 20), "b", "B", NULL, B_FOLLOW_NONE, 0);
	EXPECT_NE(button.Flags() & B_FRAME_EVENTS, 0u);
	CHelpButton help(BRect(0, 0, 20, 20), "h", NULL, B_FOLLOW_NONE, 0);
	EXPECT_NE(help.Flags() & B_FRAME_EVENTS, 0u);
	EXPECT_STREQ(help.Label(), "");
}

// The face covers the button up to its edge; the default frame's rounded corners leave the four
// corner pixels to the outline the button paints first.
TEST(FlickerFreeButtonTest, PaintsItsEdgeInTheParentsColourAndIsNotErased)
{
	const rgb_color green = {20, 160, 60, 255};
	CPanel* panel = new CPanel(green);
	CFlickerFreeButton* button = new CFlickerFreeButton(BRect(20, 20, 119, 49), "b", "Press", NULL,
	                                                    B_FOLLOW_NONE, B_WILL_DRAW);
	panel->AddChild(button);
	CWindowHarness window(panel, "FlickerFree");
	{
		CWindowLock lock(window.Messenger());
		EXPECT_EQ(button->ViewColor(), B_TRANSPARENT_COLOR);
		lock.Window()->SetDefaultButton(button);
	}
	ASSERT_TRUE(window.Sync());
	window.SaveArtefact("flicker-free-in-panel");
	// Three pixels on each side: 20 - 3 = 17, 119 + 3 = 122 and 49 + 3 = 52.
	const BRect frame(17, 17, 122, 52); // grown by the default frame
	for (BPoint corner :
	     {frame.LeftTop(), frame.RightTop(), frame.LeftBottom(), frame.RightBottom()})
		EXPECT_TRUE(near(window.Pixel(corner), green, 40))
		    << corner.x << "," << corner.y << ": " << describe(window.Pixel(corner));
}

TEST(FlickerFreeButtonTest, KeepsTheParentsColourOfTheMomentItWasAttached)
{
	const rgb_color green = {20, 160, 60, 255};
	CPanel* panel = new CPanel(green);
	CFlickerFreeButton* button = new CFlickerFreeButton(BRect(20, 20, 119, 49), "b", "Press", NULL,
	                                                    B_FOLLOW_NONE, B_WILL_DRAW);
	panel->AddChild(button);
	CWindowHarness window(panel, "FlickerFreeLater");
	{
		CWindowLock lock(window.Messenger());
		lock.Window()->SetDefaultButton(button);
		// The button is already attached, so this changes the panel alone. Red differs from green
		// by 180 in the red channel, far beyond the tolerance of 40 used for the corner.
		panel->SetViewColor(rgb_color{200, 40, 40, 255});
		panel->Invalidate();
		button->Invalidate();
	}
	ASSERT_TRUE(window.Sync());
	EXPECT_TRUE(near(window.Pixel(BPoint(60, 10)), rgb_color{200, 40, 40, 255}, 0));
	EXPECT_TRUE(near(window.Pixel(BPoint(17, 17)), green, 40))
	    << describe(window.Pixel(BPoint(17, 17)));
}
