// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/dialog/Color.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string describe(const rgb_color& color)
{
	return std::to_string(color.red) + "," + std::to_string(color.green) + "," +
	       std::to_string(color.blue) + "," + std::to_string(color.alpha);
}

} // namespace

TEST(ColorTest, ArithmeticSaturatesAndMakesTheResultOpaque)
{
	const CColor light(200, 200, 200, 255);
	const CColor sum = light + CColor(100, 100, 100, 0);
	EXPECT_EQ(describe(sum), "255,255,255,255");
	EXPECT_EQ(describe(light), "200,200,200,255");

	const CColor dark(10, 10, 10, 0);
	const CColor difference = dark - CColor(20, 5, 10, 0);
	EXPECT_EQ(describe(difference), "0,5,0,255");
	EXPECT_EQ(describe(dark), "10,10,10,0");

	CColor accumulated(1, 2, 3, 0);
	CColor& self = (accumulated += CColor(1, 1, 1, 0));
	EXPECT_EQ(&self, &accumulated);
	EXPECT_EQ(describe(accumulated), "2,3,4,255");
	accumulated.alpha = 7;
	accumulated -= CColor(0, 0, 0, 0);
	EXPECT_EQ(accumulated.alpha, 255);
}

TEST(ColorTest, EqualityComparesAllFourBytes)
{
	EXPECT_TRUE(CColor() == CColor(0, 0, 0, 255));
	EXPECT_TRUE(CColor() == CColor::Black);
	EXPECT_TRUE(CColor(1, 2, 3, 4) != CColor(1, 2, 3, 5));
	EXPECT_FALSE(CColor(1, 2, 3, 4) == CColor(1, 2, 3, 5));

	const rgb_color a = {9, 8, 7, 6};
	const rgb_color b = {9, 8, 7, 6};
	const rgb_color c = {9, 8, 70, 6};
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_TRUE(a != c);
	EXPECT_TRUE(CColor(a) == CColor(b));
	EXPECT_TRUE(CColor(a) != CColor(c));
}

TEST(ColorTest, CopiesKeepAlphaWhileTintingMakesOpaque)
{
	const rgb_color clear = {40, 50, 60, 0};
	EXPECT_EQ(describe(CColor(clear)), "40,50,60,0");
	EXPECT_EQ(describe(CColor(clear, B_NO_TINT)), "40,50,60,255");

	const rgb_color tinted = tint_color(clear, B_DARKEN_2_TINT);
	const CColor darker(clear, B_DARKEN_2_TINT);
	EXPECT_EQ(darker.red, tinted.red);
	EXPECT_EQ(darker.blue, tinted.blue);
	EXPECT_EQ(darker.alpha, 255);

	CColor assigned;
	assigned = clear;
	EXPECT_EQ(describe(assigned), "40,50,60,0");
	CColor copied(1, 1, 1, 1);
	copied = assigned;
	EXPECT_EQ(describe(copied), "40,50,60,0");

	// An rgb_color parameter takes a CColor's bytes unchanged.
	const auto pass = [](rgb_color color) { return color; };
	EXPECT_EQ(describe(pass(CColor(1, 2, 3, 4))), "1,2,3,4");
}

TEST(ColorTest, NamedColoursAreSetAtLoad)
{
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	const auto tinted = [&](color_which which, float tint) {
		rgb_color color = tint_color(ui_color(which), tint);
		color.alpha = 255;
		return describe(color);
	};
	struct Case
	{
		const char* name;
		const CColor& color;
		std::string expected;
	};
	const Case cases[] = {
	    {"BeBackgroundGray", CColor::BeBackgroundGray, tinted(B_PANEL_BACKGROUND_COLOR, 1.0f)},
	    {"BeInactiveControlGray", CColor::BeInactiveControlGray,
	     tinted(B_PANEL_BACKGROUND_COLOR, 0.385f)},
	    {"BeFocusBlue", CColor::BeFocusBlue, "0,0,229,255"},
	    {"BeHighlight", CColor::BeHighlight, tinted(B_PANEL_BACKGROUND_COLOR, 0.0f)},
	    {"BeShadow", CColor::BeShadow, tinted(B_PANEL_BACKGROUND_COLOR, 1.295f)},
	    {"BeDarkShadow", CColor::BeDarkShadow, tinted(B_PANEL_BACKGROUND_COLOR, 1.49f)},
	    {"BeLightShadow", CColor::BeLightShadow, tinted(B_PANEL_BACKGROUND_COLOR, 1.1f)},
	    {"BeButtonGray", CColor::BeButtonGray, tinted(B_PANEL_BACKGROUND_COLOR, 0.59f)},
	    {"BeInactiveGray", CColor::BeInactiveGray, tinted(B_PANEL_BACKGROUND_COLOR, 0.385f)},
	    {"BeListSelectGray", CColor::BeListSelectGray, "178,178,178,255"},
	    {"BeTitleBarYellow", CColor::BeTitleBarYellow, tinted(B_WINDOW_TAB_COLOR, 1.0f)},
	    {"BeMenuBackgroundGray", CColor::BeMenuBackgroundGray,
	     tinted(B_PANEL_BACKGROUND_COLOR, 1.0f)},
	    {"BeMenuSelectGray", CColor::BeMenuSelectGray, tinted(B_PANEL_BACKGROUND_COLOR, 1.295f)},
	    {"Transparent", CColor::Transparent, describe(B_TRANSPARENT_COLOR)},
	    {"Red", CColor::Red, "255,0,0,255"},
	    {"Green", CColor::Green, "0,255,0,255"},
	    {"Blue", CColor::Blue, "0,0,255,255"},
	    {"White", CColor::White, "255,255,255,255"},
	    {"Black", CColor::Black, "0,0,0,255"},
	    {"Yellow", CColor::Yellow, "255,255,0,255"},
	    {"Cyan", CColor::Cyan, "0,255,255,255"},
	    {"Magenta", CColor::Magenta, "255,0,255,255"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(describe(c.color), c.expected) << c.name;
	// The panel colour and its tints really differ, so the table above tells them apart.
	EXPECT_NE(describe(CColor::BeShadow), describe(panel));
}

TEST(ColorTest, PrintToStreamWritesOneLine)
{
	testing::internal::CaptureStdout();
	CColor::Black.PrintToStream();
	CColor(1, 22, 133, 200).PrintToStream();
	fflush(stdout);
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
	          "CColor(red: 0 green: 0 blue: 0 alpha: 255)\n"
	          "CColor(red: 1 green: 22 blue: 133 alpha: 200)\n");
}
