// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/display/BarCells.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BarCells, BarLengthScalesAFullLevelToAllPixelRows)
{
	struct Case
	{
		int32 rows;
		uint8 level;
		int32 length;
	};
	const std::vector<Case> cases = {
	    {2, 255, 16}, {2, 128, 8},  {2, 16, 1},  {2, 15, 0},   {2, 0, 0},
	    {4, 255, 32}, {4, 128, 16}, {1, 255, 8}, {3, 255, 24}, {0, 255, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(bar_length(c.level, c.rows), c.length)
		    << c.rows << " rows, level " << int(c.level);
}

TEST(BarCells, CellsUseTheModulesBarCharactersFromBottomToTop)
{
	struct Case
	{
		int32 rows;
		uint8 level;
		std::vector<char> cells; // top bar row first
	};
	const std::vector<Case> cases = {
	    // One bar row under the title (2-row display).
	    {1, 255, {0x00}},
	    {1, 128, {0x04}},
	    {1, 32, {0x01}},
	    {1, 31, {' '}},
	    {1, 0, {' '}},
	    // Three bar rows under the title (4-row display).
	    {3, 128, {' ', 0x04, 0x00}},
	    {3, 200, {0x02, 0x00, 0x00}},
	    {3, 255, {0x00, 0x00, 0x00}},
	    {3, 0, {' ', ' ', ' '}},
	};
	for (const Case& c : cases) {
		for (int32 row = 0; row < c.rows; row++) {
			const int32 rowsBelow = (c.rows - 1 - row) * kPixelRowsPerCell;
			EXPECT_EQ(bar_cell(bar_length(c.level, c.rows), rowsBelow), c.cells[row])
			    << c.rows << " bar rows, level " << int(c.level) << ", bar row " << row;
		}
	}
}

} // namespace
