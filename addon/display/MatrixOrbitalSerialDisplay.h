// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A Matrix Orbital character LCD module on a serial port: every command is one write of a
// short byte sequence starting with 0xFE, sent at once; nothing is read back.
//
// The port runs at the speed given to the constructor (the module keeps a speed of its own, set
// with FE 39), 8N1 with RTS/CTS.
//
// A module that goes away (unplugged) has its port closed at the first write that finds it gone,
// and one whose port did not open at Init is away from the start; commands are then dropped
// until Reopen finds it. Once the port has opened, Reopen opens only what the name led to then:
// a module published in the ports folder through its live link, a device by its path.

#include <addon/display/SerialDisplay.h>

#include <String.h>

class CMatrixOrbitalSerialDisplay : public ISerialDisplay
{
public:
	explicit CMatrixOrbitalSerialDisplay(data_rate lineSpeed = B_19200_BPS);
	~CMatrixOrbitalSerialDisplay() override;

	CMatrixOrbitalSerialDisplay(const CMatrixOrbitalSerialDisplay&) = delete;
	CMatrixOrbitalSerialDisplay& operator=(const CMatrixOrbitalSerialDisplay&) = delete;

	status_t Init(int32 portIndex) override;
	status_t Init(const char* deviceName) override;
	status_t InitCheck() override;

	void AutoWrap(bool on) override;
	void AutoScroll(bool on) override;
	void Cursor(bool underline, bool blinkingBlock) override;
	void Backlight(bool on) override;
	void Clear() override;
	void Home() override;

	void DisplayString(const char* text) override;
	void DisplayString(const char* text, int8 column, int8 row) override;
	void DisplayString(const char* text, int8 column, int8 row, int8 maxLength) override;
	void CursorTo(int8 column, int8 row) override;
	void Write(const char* bytes, int32 length) override;

	void InitHorizontalBarGraph() override;
	void InitVerticalBarGraph() override;
	void InitThinVerticalBarGraph() override;
	void DrawVerticalBar(int8 column, int8 length) override;
	void DrawHorizontalBar(int8 column, int8 row, bool rightToLeft, int8 length) override;

	BSerialPort* Port() override;

	bool OwnSize(int32* columns, int32* rows) override;
	int32 PixelRowsPerCell() override;
	// Up to the top row, one bar command a column; under a title, rows of the bar characters.
	void DrawBars(const int32* lengths, int32 columns, int32 firstRow, int32 rows) override;
	std::string ShownText(std::string_view text, size_t maxCells) override;
	void DrawTextRow(const char* cells, int8 row, int8 width) override;
	// The line time of what the port took since the last pause, at least of a frame's
	// budget, plus slack.
	bigtime_t FramePause(int32 columns, int32 rows) override;
	// Whether the module is away: it went away after its port had opened, or the port did not
	// open at Init.
	bool Gone() override;
	// Opens the port again, as above, and configures it.
	status_t Reopen() override;

	// The bytes the port took since the last call: what is on its way to the module.
	int64 TakeBytesSent();

private:
	void NewPort();
	status_t Open();
	status_t CommonInit();
	void Command(uint8 code);

	status_t fInitStatus;
	BSerialPort* fPort;
	int64 fBytesSent;
	BString fDeviceName; // as Init was given it
	BString fPortPath;   // what it led to when the port opened; empty before
	data_rate fLineSpeed;
	bool fModuleGone;
};
