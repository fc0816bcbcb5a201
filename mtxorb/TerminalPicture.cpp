#include "TerminalPicture.h"

#include "ModulePicture.h"

#include <cstdio>

namespace {

constexpr int32 kCellWidth = 3;  // braille characters per cell, across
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

void append_utf8(std::string& text, int codePoint)
{
	text += char(0xE0 | (codePoint >> 12));
	text += char(0x80 | ((codePoint >> 6) & 0x3F));
	text += char(0x80 | (codePoint & 0x3F));
}

} // namespace

std::string render_terminal(const CModuleScreen& screen)
{
	module_colours colours = colours_for(screen);
	std::string start = ansi_colour(48, colours.glass) + ansi_colour(38, colours.lit);
	// A space of glass on every side of the dots.
	std::string blankLine =
	    start + std::string(size_t(screen.Columns() * kCellWidth + 2), ' ') + "\033[0m\n";

	std::string picture = blankLine;
	for (int32 row = 0; row < screen.Rows(); row++) {
		CModuleScreen::Glyph cells[CModuleScreen::kMaxColumns];
		for (int32 column = 0; column < screen.Columns(); column++)
			cells[column] = screen.ShownDotsAt(column, row);
		for (int32 line = 0; line < kCellHeight; line++) {
			picture += start + " ";
			for (int32 column = 0; column < screen.Columns(); column++) {
				for (int32 part = 0; part < kCellWidth; part++) {
					int bits = 0;
					for (int32 y = 0; y < 4; y++) {
						uint8 dots = cells[column][line * 4 + y];
						for (int32 x = 0; x < 2; x++) {
							int32 dot = part * 2 + x;
							if (dot < CModuleScreen::kDotColumns &&
							    ((dots >> (CModuleScreen::kDotColumns - 1 - dot)) & 1) != 0)
								bits |= kBrailleBits[y][x];
						}
					}
					append_utf8(picture, 0x2800 + bits);
				}
			}
			picture += " \033[0m\n";
		}
	}
	return picture + blankLine;
}
