#pragma once

// A character display on a serial line, as the plug-in core drives it. Columns and rows count
// from 0; an implementation turns them into its module's own coordinates.

#include <SerialPort.h>
#include <SupportDefs.h>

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

	virtual BSerialPort* Port() = 0;
};

// Bits per second of a port speed setting; 0 for B_0_BPS and for values outside the enumeration.
int32 data_rate_in_bps(data_rate rate);
