// SPDX-License-Identifier: GPL-2.0-or-later

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

namespace {

void expect_color(rgb_color color, int red, int green, int blue, int alpha)
{
	EXPECT_EQ(color.red, red);
	EXPECT_EQ(color.green, green);
	EXPECT_EQ(color.blue, blue);
	EXPECT_EQ(color.alpha, alpha);
}

} // namespace

TEST(InterfaceDefsTest, InterfaceColoursOfTheClassicDesktop)
{
	expect_color(ui_color(B_PANEL_BACKGROUND_COLOR), 216, 216, 216, 255);
	expect_color(ui_color(B_WINDOW_TAB_COLOR), 255, 203, 0, 255);
	expect_color(ui_color(B_CONTROL_TEXT_COLOR), 0, 0, 0, 255);
	expect_color(ui_color(B_KEYBOARD_NAVIGATION_COLOR), 0, 0, 229, 255);
}

TEST(InterfaceDefsTest, TintsLightenTowardsWhiteAndDarkenTowardsBlack)
{
	struct Case
	{
		float tint;
		int expected; // of the panel grey, 216
	} cases[] = {
	    {B_LIGHTEN_MAX_TINT, 255}, {B_LIGHTEN_2_TINT, 239},
	    {B_LIGHTEN_1_TINT, 231},   {B_NO_TINT, 216},
	    {B_DARKEN_1_TINT, 184},    {B_DARKEN_2_TINT, 152},
	    {B_DARKEN_MAX_TINT, 0},    {3.0f, 0},
	};
	for (const Case& c : cases) {
		rgb_color tinted = tint_color({216, 216, 216, 7}, c.tint);
		SCOPED_TRACE(c.tint);
		expect_color(tinted, c.expected, c.expected, c.expected, 7);
	}
	EXPECT_FLOAT_EQ(B_LIGHTEN_2_TINT, 0.385f);
	EXPECT_FLOAT_EQ(B_LIGHTEN_1_TINT, 0.59f);
	EXPECT_FLOAT_EQ(B_DARKEN_2_TINT, 1.295f);
}

TEST(InterfaceDefsTest, TransparentColourIsAFixedColourWithZeroAlpha)
{
	expect_color(B_TRANSPARENT_COLOR, 0x77, 0x74, 0x77, 0);
}
