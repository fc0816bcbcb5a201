// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>
#include <module/DisplaySize.h>

#include <array>
#include <vector>

// What a Matrix Orbital character module shows and the modes that decide what the next byte
// does: character codes per cell, the eight custom characters, cursor, wrap, scroll, backlight.
// Columns and rows count from 0 here; the wire counts from 1 and the parser translates.
class CModuleScreen
{
public:
	static constexpr int32 kMaxColumns = kMaxModuleColumns;
	static constexpr int32 kMaxRows = kMaxModuleRows;
	static constexpr int32 kGlyphCount = 8;
	static constexpr int32 kDotColumns = 5;
	static constexpr int32 kDotRows = 8;
	static constexpr uint8 kBlank = 0x20;

	// Which set the eight custom characters hold: loading a set replaces them all.
	enum class GlyphSet
	{
		Custom,
		HorizontalBars,
		WideVerticalBars,
		NarrowVerticalBars,
		BigDigits
	};

	// Eight rows of five dots, top row first, bit 4 the leftmost dot.
	using Glyph = std::array<uint8, kDotRows>;

	// Sizes outside 1..40 x 1..4 are clamped into that range.
	CModuleScreen(int32 columns, int32 rows);

	int32 Columns() const { return fColumns; }
	int32 Rows() const { return fRows; }
	uint8 CodeAt(int32 column, int32 row) const { return fCodes[row][column]; }
	const Glyph& CustomGlyph(int32 index) const { return fGlyphs[index & 7]; }
	// The dots a cell shows: custom characters for 0x00-0x0F, the built-in font otherwise
	// (CModuleFont).
	Glyph DotsAt(int32 column, int32 row) const;
	// What the cell shows, with an underline or block cursor on it when one is on.
	Glyph ShownDotsAt(int32 column, int32 row) const;
	// Everything a picture of the module depends on: size, backlight, brightness and every dot
	// shown. Equal for two screens that look the same, whatever codes or cursor moves made them.
	std::vector<uint8> ShownContent() const;

	int32 CursorColumn() const { return fCursorColumn; }
	int32 CursorRow() const { return fCursorRow; }
	bool AutoWrap() const { return fAutoWrap; }
	bool AutoScroll() const { return fAutoScroll; }
	bool UnderlineCursor() const { return fUnderlineCursor; }
	bool BlockCursor() const { return fBlockCursor; }
	bool BacklightOn() const { return fBacklightOn; }
	uint8 BacklightMinutes() const { return fBacklightMinutes; }
	uint8 Brightness() const { return fBrightness; }
	uint8 Contrast() const { return fContrast; }
	GlyphSet LoadedSet() const { return fLoadedSet; }
	static constexpr int32 kMaxOutputs = 6;
	// General purpose output 1-6.
	bool Output(int32 number) const { return (fOutputs >> (number - 1)) & 1; }
	// False when there is no such output.
	bool SetOutput(int32 number, bool on);

	// Text: the code goes under the cursor, which then advances as wrap and scroll decide.
	void Put(uint8 code);
	void Clear();
	void Home();
	// Returns false when the position lay outside the screen and was clamped into it.
	bool MoveCursor(int32 column, int32 row);
	// With wrap on these continue on the neighbouring row, around the screen; with wrap off they
	// stop at the line's ends.
	void CursorLeft();
	void CursorRight();
	// Line feed: the next row, same column; past the bottom row as wrap and scroll decide.
	void LineFeed();
	// Carriage return: column 1 of the row.
	void CarriageReturn();

	void SetAutoWrap(bool on) { fAutoWrap = on; }
	void SetAutoScroll(bool on) { fAutoScroll = on; }
	void SetUnderlineCursor(bool on) { fUnderlineCursor = on; }
	void SetBlockCursor(bool on) { fBlockCursor = on; }
	void SetBacklight(bool on, uint8 minutes);
	void SetBrightness(uint8 brightness) { fBrightness = brightness; }
	void SetContrast(uint8 contrast) { fContrast = contrast; }

	void DefineGlyph(int32 index, const Glyph& rows);
	void LoadGlyphSet(GlyphSet set);

	// Graphics; each returns false when a parameter was outside what the screen can show and
	// was clamped.
	bool VerticalBar(int32 column, int32 height);
	bool HorizontalBar(int32 column, int32 row, bool rightToLeft, int32 length);
	bool BigDigit(int32 column, int32 digit);

private:
	void ScrollUp();

	int32 fColumns;
	int32 fRows;
	std::array<std::array<uint8, kMaxColumns>, kMaxRows> fCodes;
	std::array<Glyph, kGlyphCount> fGlyphs{};
	int32 fCursorColumn = 0;
	int32 fCursorRow = 0;
	bool fAutoWrap = true;
	bool fAutoScroll = true;
	bool fUnderlineCursor = false;
	bool fBlockCursor = false;
	bool fBacklightOn = true;
	uint8 fBacklightMinutes = 0;
	uint8 fBrightness = 255;
	uint8 fContrast = 128;
	GlyphSet fLoadedSet = GlyphSet::Custom;
	uint8 fOutputs = 0;
};
