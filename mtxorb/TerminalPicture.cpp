// SPDX-License-Identifier: GPL-2.0-or-later

#include "TerminalPicture.h"

#include <mtxorb/ModulePicture.h>

#include <charset/ModuleFont.h>

#include <Utf8.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32 kCellWidth = 3;  // braille characters per cell, across
constexpr int32 kBorder = 1;     // a space of glass left and right of the cells, if there is room
constexpr int32 kCellHeight = 2; // braille lines per cell

// The braille dot bits of a character, by dot column (0-1) and dot row (0-3).
constexpr int kBrailleBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::string ansi_colour(int layer, const picture_colour& colour)
{
	char text[32];
	snprintf(text, sizeof(text), "\033[%d;2;%d;%d;%dm", layer, int(colour.red * 255 + 0.5),
	         int(colour.green * 255 + 0.5), int(colour.blue * 255 + 0.5));
	return text;
}

} // namespace

namespace {

// One character for a cell: a custom character (the add-on's bars) as a block as high as its
// lit rows, a built-in code as its letter.
std::string cell_character(const CModuleScreen& screen, int32 column, int32 row)
{
	const uint8 code = screen.CodeAt(column, row);
	if (code >= 0x10) {
		const char* character = CModuleFont::Glyph(code).character;
		return character != nullptr ? character : " ";
	}
	const CModuleScreen::Glyph dots = screen.ShownDotsAt(column, row);
	int32 height = 0;
	while (height < CModuleScreen::kDotRows && dots[CModuleScreen::kDotRows - 1 - height] != 0)
		height++;
	if (height == 0)
		return " ";
	// U+2581 (lower one eighth block) to U+2588 (full block).
	std::string block;
	append_utf8(block, 0x2580 + height);
	return block;
}

// One of a row's braille lines, from the dots its cells show.
std::string braille_line(const CModuleScreen::Glyph* cells, int32 line, int32 columns)
{
	std::string text;
	for (int32 column = 0; column < columns; column++) {
		const CModuleScreen::Glyph& dots = cells[column];
		for (int32 part = 0; part < kCellWidth; part++) {
			int bits = 0;
			for (int32 y = 0; y < 4; y++) {
				const uint8 rowDots = dots[line * 4 + y];
				for (int32 x = 0; x < 2; x++) {
					const int32 dot = part * 2 + x;
					if (dot < CModuleScreen::kDotColumns &&
					    ((rowDots >> (CModuleScreen::kDotColumns - 1 - dot)) & 1) != 0)
						bits |= kBrailleBits[y][x];
				}
			}
			append_utf8(text, 0x2800 + bits);
		}
	}
	return text;
}

} // namespace

std::string render_terminal(const CModuleScreen& screen, int32 width)
{
	const bool dots = screen.Columns() * kCellWidth + 2 * kBorder <= width;
	const int32 cellWidth = dots ? kCellWidth : 1;
	// Too narrow even for a character a cell: the cells on the right are left out.
	const int32 columns = std::max<int32>(0, std::min(screen.Columns(), width / cellWidth));
	const int32 border = columns * cellWidth + 2 * kBorder <= width ? kBorder : 0;
	const std::string side(size_t(border), ' ');

	module_colours colours = colours_for(screen);
	std::string start = ansi_colour(48, colours.glass) + ansi_colour(38, colours.lit);
	// A line of glass above and below the cells.
	std::string blankLine =
	    start + std::string(size_t(columns * cellWidth + 2 * border), ' ') + "\033[0m\n";

	std::string picture = blankLine;
	for (int32 row = 0; row < screen.Rows(); row++) {
		if (!dots) {
			picture += start + side;
			for (int32 column = 0; column < columns; column++)
				picture += cell_character(screen, column, row);
			picture += side + "\033[0m\n";
			continue;
		}
		CModuleScreen::Glyph cells[CModuleScreen::kMaxColumns];
		for (int32 column = 0; column < columns; column++)
			cells[column] = screen.ShownDotsAt(column, row);
		for (int32 line = 0; line < kCellHeight; line++)
			picture += start + side + braille_line(cells, line, columns) + side + "\033[0m\n";
	}
	return picture + blankLine;
}

int32 terminal_width(int fd)
{
	struct winsize size
	{
	};
	if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
		return size.ws_col;
	return 80;
}
