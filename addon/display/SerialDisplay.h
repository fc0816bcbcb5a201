// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A character display, as the plug-in core drives it: a module on a serial line, or a display
// server that draws on one. Columns and rows count from 0; an implementation turns them into
// its display's own coordinates.

#include <SerialPort.h>
#include <SupportDefs.h>

#include <string>
#include <string_view>

class ISerialDisplay
{
public:
	virtual ~ISerialDisplay() {}

	virtual status_t Init(int32 portIndex) = 0;
	virtual status_t Init(const char* deviceName) = 0;
	virtual status_t InitCheck() = 0;

	virtual void AutoWrap(bool on) = 0;
	virtual void AutoScroll(bool on) = 0;
	virtual void Cursor(bool underline, bool blinkingBlock) = 0;
	virtual void Backlight(bool on) = 0;
	virtual void Clear() = 0;
	virtual void Home() = 0;

	virtual void DisplayString(const char* text) = 0;
	virtual void DisplayString(const char* text, int8 column, int8 row) = 0;
	virtual void DisplayString(const char* text, int8 column, int8 row, int8 maxLength) = 0;
	virtual void CursorTo(int8 column, int8 row) = 0;
	virtual void Write(const char* bytes, int32 length) = 0;

	virtual void InitHorizontalBarGraph() = 0;
	virtual void InitVerticalBarGraph() = 0;
	virtual void InitThinVerticalBarGraph() = 0;
	virtual void DrawVerticalBar(int8 column, int8 length) = 0;
	virtual void DrawHorizontalBar(int8 column, int8 row, bool rightToLeft, int8 length) = 0;

	// NULL for a display that is not on a serial port of the add-on's own.
	virtual BSerialPort* Port() = 0;

	// What the render loop needs of a display, so that it serves every kind without knowing
	// which it has.

	// The size the display knows of itself (a display server reports it); false when it knows
	// none and the settings' size is drawn.
	virtual bool OwnSize(int32* columns, int32* rows) = 0;
	// Pixel rows of one character cell; bar lengths count in them.
	virtual int32 PixelRowsPerCell() = 0;
	// A frame's bars, one length in pixel rows a column, standing on the bottom row in the
	// `rows` character rows from `firstRow` down.
	virtual void DrawBars(const int32* lengths, int32 columns, int32 firstRow, int32 rows) = 0;
	// Text as this display shows it: one byte a cell, at most `maxCells` cells, never a byte
	// that the display would take for anything but a character.
	virtual std::string ShownText(std::string_view text, size_t maxCells) = 0;
	// A row of text from its first column: at most `width` cells of `cells` (from ShownText),
	// the rest of the row blank.
	virtual void DrawTextRow(const char* cells, int8 row, int8 width) = 0;
	// How long the loop waits after a frame of `columns` by `rows` before the next one.
	virtual bigtime_t FramePause(int32 columns, int32 rows) = 0;
	// Whether the display went away after it had opened; what is drawn meanwhile is dropped.
	virtual bool Gone() = 0;
	// Takes up the display again by what Init was given; B_OK when it is back. Never waits
	// long, as the plug-in calls it with its lock held. The start-up sequence is the caller's.
	virtual status_t Reopen() = 0;
};

// Bits per second of a port speed setting; 0 for B_0_BPS and for values outside the enumeration.
int32 data_rate_in_bps(data_rate rate);
