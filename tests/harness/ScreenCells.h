// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Reading the emulator's screen text (mtxorb-emu --screen, glowbar-player --screen-out): one
// UTF-8 character a cell.

#include <SupportDefs.h>

#include <algorithm>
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

// Height in pixel rows of each column's bar, from screen text rows firstRow and below; a column
// is as wide as the widest row.
inline std::vector<int32> bar_heights(const std::vector<std::string>& rows, size_t firstRow = 0)
{
	std::vector<int32> heights;
	for (size_t row = firstRow; row < rows.size(); row++) {
		const std::vector<std::string> cells = cells_of(rows[row]);
		heights.resize(std::max(heights.size(), cells.size()), 0);
		for (size_t column = 0; column < cells.size(); column++)
			heights[column] += bar_cell_height(cells[column]);
	}
	return heights;
}

// How many columns show a bar.
inline int32 lit_columns(const std::vector<int32>& heights)
{
	return int32(std::count_if(heights.begin(), heights.end(), [](int32 h) { return h > 0; }));
}
