// SPDX-License-Identifier: GPL-2.0-or-later

#include <module/DisplaySize.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that size text such as 20x4 is read into columns and rows. Display sizes run from 1x1 to
// 40x4, while parse_size takes its limits from the caller. Refused text must leave both outputs
// untouched.
TEST(DisplaySizeTest, TakesEverySizeAModuleHasAndNothingElse)
{
	for (int32 columns = 1; columns <= 40; columns++) {
		for (int32 rows = 1; rows <= 4; rows++) {
			const std::string text = std::to_string(columns) + "x" + std::to_string(rows);
			int32 readColumns = 0, readRows = 0;
			ASSERT_TRUE(parse_display_size(text.c_str(), readColumns, readRows)) << text;
			EXPECT_EQ(readColumns, columns);
			EXPECT_EQ(readRows, rows);
		}
	}
	int32 columns = 0, rows = 0;
	ASSERT_TRUE(parse_display_size("20X4", columns, rows));
	EXPECT_EQ(columns, 20);
	EXPECT_EQ(rows, 4);
}

TEST(DisplaySizeTest, RefusesOtherTextAndLeavesTheSizeAlone)
{
	// Beyond sizes just out of range, 99999999999 exceeds an int32 and must be refused, not
	// wrapped into a valid number.
	const char* const refused[] = {
	    "0x2",   "41x2",  "76x2", "20x0",   "20x5",  "20x32", "99999999999x2", "20x99999999999",
	    "20",    "x4",    "20x",  "20x2x",  "20x2 ", " 20x2", "+20x2",         "-20x2",
	    "20x-2", "4 0x2", "20*2", "0x20x2", "",      "x",
	};
	for (const char* text : refused) {
		// No valid size is -7, so a value stored before the refusal would show, even if only the
		// columns were good.
		int32 columns = -7, rows = -7;
		EXPECT_FALSE(parse_display_size(text, columns, rows)) << "'" << text << "'";
		EXPECT_EQ(columns, -7) << text;
		EXPECT_EQ(rows, -7) << text;
	}
	int32 columns = -7, rows = -7;
	EXPECT_FALSE(parse_display_size(nullptr, columns, rows));
}

TEST(DisplaySizeTest, OtherSizesAreReadByTheSameRuleWithinTheirOwnLimits)
{
	int32 width = 0, height = 0;
	// The limits are inclusive: 16384 passes, and 16385 fails below on either side.
	ASSERT_TRUE(parse_size("16384x1", 16384, 16384, width, height));
	EXPECT_EQ(width, 16384);
	EXPECT_EQ(height, 1);
	for (const char* text : {"16385x10", "10x16385", "0x10", "+640x480", " 640x480", "640x480px"}) {
		// Reset for each text, as the successful read above left 16384 and 1 behind.
		width = height = -7;
		EXPECT_FALSE(parse_size(text, 16384, 16384, width, height)) << "'" << text << "'";
		EXPECT_EQ(width, -7) << text;
		EXPECT_EQ(height, -7) << text;
	}
}

} // namespace
