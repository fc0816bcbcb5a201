// SPDX-License-Identifier: GPL-2.0-or-later

#include <Font.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(FontTest, SystemFontsAreDejaVuAtTwelvePixels)
{
	font_family family;
	font_style style;
	be_plain_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_FLOAT_EQ(be_plain_font->Size(), 12);
	EXPECT_EQ(be_plain_font->Face(), B_REGULAR_FACE);
	EXPECT_EQ(be_bold_font->Face(), B_BOLD_FACE);
	be_fixed_font->GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans Mono");
}

TEST(FontTest, HeightScalesWithSizeAndWidthWithText)
{
	BFont font(be_plain_font);
	font_height small;
	font.GetHeight(&small);
	EXPECT_GT(small.ascent, 8);
	EXPECT_LT(small.ascent, 13);
	EXPECT_GT(small.descent, 1);
	EXPECT_GE(small.leading, 0);

	font.SetSize(24);
	font_height large;
	font.GetHeight(&large);
	EXPECT_NEAR(large.ascent, 2 * small.ascent, 0.5);
	EXPECT_NEAR(large.descent, 2 * small.descent, 0.5);

	float oneWord = be_plain_font->StringWidth("Port");
	EXPECT_GT(oneWord, 15);
	EXPECT_NEAR(font.StringWidth("Port"), 2 * oneWord, 1);
	EXPECT_NEAR(be_plain_font->StringWidth("PortPort"), 2 * oneWord, 1);
	EXPECT_FLOAT_EQ(be_plain_font->StringWidth("Port and more", 4), oneWord);
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
}

TEST(FontTest, BoldFaceSelectsTheBoldStyleAndIsWider)
{
	BFont font(be_plain_font);
	font.SetFace(B_BOLD_FACE);
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(style, "Bold");
	EXPECT_GT(font.StringWidth("Display song title"),
	          be_plain_font->StringWidth("Display song title") + 5);
	EXPECT_EQ(font, *be_bold_font);
	EXPECT_NE(font, *be_plain_font);
}

TEST(FontTest, CopyFromTakesOnlyTheMaskedProperties)
{
	BFont big(be_bold_font);
	big.SetSize(20);
	BFont font(be_plain_font);
	font.CopyFrom(big, B_FONT_SIZE);
	EXPECT_FLOAT_EQ(font.Size(), 20);
	EXPECT_EQ(font.Face(), B_REGULAR_FACE);
	font.CopyFrom(big, B_FONT_ALL);
	EXPECT_EQ(font, big);
}
