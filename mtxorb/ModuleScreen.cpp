// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleScreen.h"

#include <charset/ModuleFont.h>

#include <algorithm>

namespace {

// Big digits are three cells wide and two high, drawn from four segment characters.
constexpr uint8 kSegmentTop = 0, kSegmentBottom = 1, kSegmentBoth = 2, kSegmentFull = 3;
constexpr CModuleScreen::Glyph kSegmentGlyphs[4] = {
    {0x1F, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x1F},
    {0x1F, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x1F},
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F},
};
// Per digit, the top and bottom row of cells: T top, B bottom, D both, F full, space blank.
constexpr const char* kDigitCells[10][2] = {
    {"FTF", "FBF"}, {"TF ", "BFB"}, {"DDF", "FBB"}, {"DDF", "BBF"}, {"FBF", "  F"},
    {"FDD", "BBF"}, {"FDD", "FBF"}, {"TTF", "  F"}, {"FDF", "FBF"}, {"FDF", "BBF"},
};

uint8 digit_cell_code(char cell)
{
	switch (cell) {
	case 'T':
		return kSegmentTop;
	case 'B':
		return kSegmentBottom;
	case 'D':
		return kSegmentBoth;
	case 'F':
		return kSegmentFull;
	default:
		return CModuleScreen::kBlank;
	}
}

} // namespace

CModuleScreen::CModuleScreen(int32 columns, int32 rows)
    : fColumns(std::clamp(columns, int32(1), kMaxColumns)),
      fRows(std::clamp(rows, int32(1), kMaxRows))
{
	for (auto& row : fCodes)
		row.fill(kBlank);
}

CModuleScreen::Glyph CModuleScreen::DotsAt(int32 column, int32 row) const
{
	uint8 code = fCodes[row][column];
	if (code < 0x10)
		return fGlyphs[code & 7];
	return CModuleFont::Glyph(code).dots;
}

CModuleScreen::Glyph CModuleScreen::ShownDotsAt(int32 column, int32 row) const
{
	Glyph dots = DotsAt(column, row);
	if (column != fCursorColumn || row != fCursorRow)
		return dots;
	// The block cursor is shown steadily: a picture is a moment, not a blink.
	if (fBlockCursor)
		dots.fill(0x1F);
	else if (fUnderlineCursor)
		dots[kDotRows - 1] = 0x1F;
	return dots;
}

std::vector<uint8> CModuleScreen::ShownContent() const
{
	std::vector<uint8> content = {uint8(fColumns), uint8(fRows), uint8(fBacklightOn), fBrightness};
	for (int32 row = 0; row < fRows; row++) {
		for (int32 column = 0; column < fColumns; column++) {
			const Glyph dots = ShownDotsAt(column, row);
			content.insert(content.end(), dots.begin(), dots.end());
		}
	}
	return content;
}

void CModuleScreen::Put(uint8 code)
{
	if (fCursorColumn >= fColumns) {
		// The cursor waits past the line end, so a full last row stays visible until the next
		// character actually needs the room.
		if (!fAutoWrap)
			return;
		fCursorColumn = 0;
		if (++fCursorRow >= fRows) {
			if (fAutoScroll) {
				ScrollUp();
				fCursorRow = fRows - 1;
			} else
				fCursorRow = 0;
		}
	}
	fCodes[fCursorRow][fCursorColumn++] = code;
}

void CModuleScreen::Clear()
{
	for (auto& row : fCodes)
		row.fill(kBlank);
	Home();
}

void CModuleScreen::Home()
{
	fCursorColumn = 0;
	fCursorRow = 0;
}

bool CModuleScreen::MoveCursor(int32 column, int32 row)
{
	fCursorColumn = std::clamp(column, int32(0), fColumns - 1);
	fCursorRow = std::clamp(row, int32(0), fRows - 1);
	return fCursorColumn == column && fCursorRow == row;
}

void CModuleScreen::CursorLeft()
{
	if (fCursorColumn > 0) {
		fCursorColumn = std::min(fCursorColumn, fColumns) - 1;
		return;
	}
	if (!fAutoWrap)
		return;
	fCursorColumn = fColumns - 1;
	fCursorRow = (fCursorRow + fRows - 1) % fRows;
}

void CModuleScreen::CursorRight()
{
	if (fCursorColumn < fColumns - 1) {
		fCursorColumn++;
		return;
	}
	if (!fAutoWrap) {
		fCursorColumn = fColumns - 1;
		return;
	}
	fCursorColumn = 0;
	fCursorRow = (fCursorRow + 1) % fRows;
}

void CModuleScreen::LineFeed()
{
	if (fCursorRow < fRows - 1) {
		fCursorRow++;
		return;
	}
	if (fAutoScroll)
		ScrollUp();
	else
		fCursorRow = 0;
}

void CModuleScreen::CarriageReturn()
{
	fCursorColumn = 0;
}

bool CModuleScreen::SetOutput(int32 number, bool on)
{
	if (number < 1 || number > kMaxOutputs)
		return false;
	const uint8 bit = uint8(1u << (number - 1));
	fOutputs = on ? uint8(fOutputs | bit) : uint8(fOutputs & ~bit);
	return true;
}

void CModuleScreen::SetBacklight(bool on, uint8 minutes)
{
	fBacklightOn = on;
	fBacklightMinutes = on ? minutes : 0;
}

void CModuleScreen::DefineGlyph(int32 index, const Glyph& rows)
{
	Glyph& glyph = fGlyphs[index & 7];
	for (int32 i = 0; i < kDotRows; i++)
		glyph[i] = rows[i] & 0x1F;
	fLoadedSet = GlyphSet::Custom;
}

void CModuleScreen::LoadGlyphSet(GlyphSet set)
{
	fGlyphs = {};
	fLoadedSet = set;
	switch (set) {
	case GlyphSet::Custom:
		break;
	case GlyphSet::HorizontalBars:
		// Character k has its left k dot columns lit.
		for (int32 k = 1; k <= kDotColumns; k++)
			fGlyphs[k].fill(uint8(0x1F << (kDotColumns - k)) & 0x1F);
		break;
	case GlyphSet::WideVerticalBars:
	case GlyphSet::NarrowVerticalBars: {
		// Character k has its bottom k rows lit, character 0 the whole cell.
		uint8 dots = set == GlyphSet::WideVerticalBars ? 0x1F : 0x06;
		for (int32 k = 0; k < kGlyphCount; k++) {
			int32 height = k == 0 ? kDotRows : k;
			for (int32 i = kDotRows - height; i < kDotRows; i++)
				fGlyphs[k][i] = dots;
		}
		break;
	}
	case GlyphSet::BigDigits:
		std::copy(std::begin(kSegmentGlyphs), std::end(kSegmentGlyphs), fGlyphs.begin());
		break;
	}
}

bool CModuleScreen::VerticalBar(int32 column, int32 height)
{
	int32 x = std::clamp(column, int32(0), fColumns - 1);
	int32 h = std::clamp(height, int32(0), fRows * kDotRows);
	// The bar rewrites the whole column, bottom up: full cells, one partial cell, then blanks.
	for (int32 row = fRows - 1; row >= 0; row--, h -= kDotRows) {
		uint8 code = kBlank;
		if (h >= kDotRows)
			code = 0;
		else if (h > 0)
			code = uint8(h);
		fCodes[row][x] = code;
	}
	return x == column && height <= fRows * kDotRows;
}

bool CModuleScreen::HorizontalBar(int32 column, int32 row, bool rightToLeft, int32 length)
{
	int32 start = std::clamp(column, int32(0), fColumns - 1);
	int32 y = std::clamp(row, int32(0), fRows - 1);
	int32 step = rightToLeft ? -1 : 1;
	// Like a vertical bar, it rewrites its row from the start cell to the edge it runs to; a
	// longer bar ends at that edge.
	int32 remaining = length;
	for (int32 x = start; x >= 0 && x < fColumns; x += step, remaining -= kDotColumns) {
		uint8 code = kBlank;
		if (remaining >= kDotColumns)
			code = kDotColumns;
		else if (remaining > 0)
			code = uint8(remaining);
		fCodes[y][x] = code;
	}
	return start == column && y == row;
}

bool CModuleScreen::BigDigit(int32 column, int32 digit)
{
	if (digit < 0 || digit > 9)
		return false;
	int32 x = std::clamp(column, int32(0), fColumns - 1);
	for (int32 half = 0; half < 2 && half < fRows; half++) {
		for (int32 i = 0; i < 3 && x + i < fColumns; i++)
			fCodes[half][x + i] = digit_cell_code(kDigitCells[digit][half][i]);
	}
	return x == column && column + 3 <= fColumns;
}

void CModuleScreen::ScrollUp()
{
	for (int32 row = 1; row < fRows; row++)
		fCodes[row - 1] = fCodes[row];
	fCodes[fRows - 1].fill(kBlank);
}
