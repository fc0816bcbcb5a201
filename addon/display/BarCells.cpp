// SPDX-License-Identifier: GPL-2.0-or-later

#include "BarCells.h"

#include <algorithm>

int32 bar_length(uint8 level, int32 rows, int32 pixelRowsPerCell)
{
	return level * rows * pixelRowsPerCell / kFullLevel;
}

char bar_cell(int32 length, int32 rowsBelow)
{
	static constexpr char kCellGlyphs[kPixelRowsPerCell + 1] = {' ',  0x01, 0x02, 0x03, 0x04,
	                                                            0x05, 0x06, 0x07, 0x00};
	const int32 litRows = std::clamp<int32>(length - rowsBelow, 0, kPixelRowsPerCell);
	return kCellGlyphs[litRows];
}
