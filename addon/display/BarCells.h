// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// How a bar level (0-255) becomes pixel rows, and pixel rows a module's character cells.

#include <SupportDefs.h>

enum
{
	kPixelRowsPerCell = 8, // of a Matrix Orbital module's cells
	kFullLevel = 255
};

// Pixel rows of a bar at `level` when `rows` character rows of `pixelRowsPerCell` pixel rows
// each are given to the bars: a full level fills them all.
int32 bar_length(uint8 level, int32 rows, int32 pixelRowsPerCell = kPixelRowsPerCell);

// The character for the cell of a bar `length` pixel rows high whose lower `rowsBelow` pixel
// rows lie in the cells under it: a space when the bar does not reach the cell, else one of the
// module's bar characters 0x01-0x07 (that many lit rows) or 0x00 (the full cell).
char bar_cell(int32 length, int32 rowsBelow);
