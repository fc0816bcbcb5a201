#pragma once

// Reading the emulator's screen text (mtxorb-emu --screen, glowbar-player --screen-out): one
// UTF-8 character a cell.

#include <SupportDefs.h>

#include <string>
#include <vector>

// COUNT full cells, as the font's block 0xFF shows in the text.
inline std::string blocks(int32 count)
{
	std::string text;
	for (int32 i = 0; i < count; i++)
		text += "█";
	return text;
}

// The cells of one row, each one character.
inline std::vector<std::string> cells_of(const std::string& row)
{
	std::vector<std::string> cells;
	for (char byte : row) {
		if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80 || cells.empty())
			cells.emplace_back();
		cells.back() += byte;
	}
	return cells;
}

// Pixel rows of a bar cell with the vertical bar set loaded: custom character ⓪ is the full
// cell, ① to ⑦ that many rows, anything else none.
inline int32 bar_cell_height(const std::string& cell)
{
	static const std::string kBars[] = {"⓪", "①", "②", "③", "④", "⑤", "⑥", "⑦"};
	for (int32 height = 0; height < 8; height++) {
		if (cell == kBars[height])
			return height == 0 ? 8 : height;
	}
	return 0;
}
