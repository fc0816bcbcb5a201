// SPDX-License-Identifier: GPL-2.0-or-later

#include "MatrixOrbitalSerialDisplay.h"

#include <addon/display/BarCells.h>
#include <addon/display/LineTiming.h>

#include <charset/ModuleText.h>
#include <module/MatrixOrbitalCommands.h>

#include <algorithm>
#include <cstring>

namespace {

// Slack on top of the line time, so that scheduling jitter never lets the discard at the end
// of a frame cut a command that is still on its way.
constexpr bigtime_t kFrameSlack = 10000;

// Line bytes a frame is always given: 4 a column (one bar command each) up to four rows, one
// a character cell on taller displays.
int64 frame_budget_bytes(int32 columns, int32 rows)
{
	return static_cast<int64>(std::max(rows, 4)) * columns;
}

// The module counts columns and rows from 1; a coordinate byte is the low 8 bits.
uint8 wire_position(int8 position)
{
	return static_cast<uint8>(position + 1);
}

} // namespace

CMatrixOrbitalSerialDisplay::CMatrixOrbitalSerialDisplay(data_rate lineSpeed)
    : fInitStatus(B_NO_INIT), fPort(NULL), fBytesSent(0), fDeviceName(), fPortPath(),
      fLineSpeed(lineSpeed), fModuleGone(false)
{
}

CMatrixOrbitalSerialDisplay::~CMatrixOrbitalSerialDisplay()
{
	delete fPort;
}

status_t CMatrixOrbitalSerialDisplay::Init(int32 portIndex)
{
	NewPort();
	char name[B_OS_NAME_LENGTH] = {};
	// An index without a device leaves the name empty, which then fails to open.
	fPort->GetDeviceName(portIndex, name, sizeof(name));
	fDeviceName = name;
	return Open();
}

status_t CMatrixOrbitalSerialDisplay::Init(const char* deviceName)
{
	NewPort();
	fDeviceName = deviceName;
	return Open();
}

void CMatrixOrbitalSerialDisplay::NewPort()
{
	// A second Init replaces the port instead of leaking the first one.
	delete fPort;
	fPort = new BSerialPort;
	fPortPath = "";
}

status_t CMatrixOrbitalSerialDisplay::Open()
{
	// Until the port first opens, the name is looked up by its rules; from then on it means the
	// path it led to: a published module only through its live link, a device only by its path.
	// A module that is away is never looked for on whatever else the name would lead to now.
	BString path = fPortPath;
	status_t status = B_OK;
	if (path.Length() == 0) {
		BPath found;
		status = serial_port_path(fDeviceName.String(), &found);
		path = found.Path() != NULL ? found.Path() : "";
	}
	if (status == B_OK)
		status = fPort->Open(path.String());
	if (status > 0) {
		status = CommonInit();
		fPortPath = path;
	}
	fInitStatus = status;
	// A module that is not there is looked for as one that went away.
	fModuleGone = fInitStatus != B_OK;
	return fInitStatus;
}

status_t CMatrixOrbitalSerialDisplay::CommonInit()
{
	fPort->SetFlowControl(B_HARDWARE_CONTROL);
	fPort->SetDataBits(B_DATA_BITS_8);
	fPort->SetParityMode(B_NO_PARITY);
	fPort->SetStopBits(B_STOP_BITS_1);
	fPort->SetDataRate(fLineSpeed);
	return B_OK;
}

status_t CMatrixOrbitalSerialDisplay::InitCheck()
{
	return fInitStatus;
}

void CMatrixOrbitalSerialDisplay::Command(uint8 code)
{
	const char bytes[] = {static_cast<char>(kCommandStart), static_cast<char>(code)};
	Write(bytes, sizeof(bytes));
}

void CMatrixOrbitalSerialDisplay::AutoWrap(bool on)
{
	Command(on ? kAutoWrapOn : kAutoWrapOff);
}

void CMatrixOrbitalSerialDisplay::AutoScroll(bool on)
{
	Command(on ? kAutoScrollOn : kAutoScrollOff);
}

void CMatrixOrbitalSerialDisplay::Cursor(bool underline, bool blinkingBlock)
{
	Command(underline ? kUnderlineCursorOn : kUnderlineCursorOff);
	Command(blinkingBlock ? kBlockCursorOn : kBlockCursorOff);
}

void CMatrixOrbitalSerialDisplay::Backlight(bool on)
{
	if (on) {
		// The third byte is the time-out in minutes; 0 keeps the light on.
		const char bytes[] = {static_cast<char>(kCommandStart), kBacklightOn, 0x00};
		Write(bytes, sizeof(bytes));
	} else
		Command(kBacklightOff);
}

void CMatrixOrbitalSerialDisplay::Clear()
{
	Command(kClearScreen);
}

void CMatrixOrbitalSerialDisplay::Home()
{
	Command(kHome);
}

void CMatrixOrbitalSerialDisplay::DisplayString(const char* text)
{
	Write(text, static_cast<int32>(strlen(text)));
}

void CMatrixOrbitalSerialDisplay::DisplayString(const char* text, int8 column, int8 row)
{
	CursorTo(column, row);
	DisplayString(text);
}

void CMatrixOrbitalSerialDisplay::DisplayString(const char* text, int8 column, int8 row,
                                                int8 maxLength)
{
	CursorTo(column, row);
	// The count never exceeds the string, so no byte past its end is sent, whatever its length.
	const size_t length = strnlen(text, maxLength > 0 ? static_cast<size_t>(maxLength) : 0);
	Write(text, static_cast<int32>(length));
}

void CMatrixOrbitalSerialDisplay::CursorTo(int8 column, int8 row)
{
	const char bytes[] = {static_cast<char>(kCommandStart), kCursorTo,
	                      static_cast<char>(wire_position(column)),
	                      static_cast<char>(wire_position(row))};
	Write(bytes, sizeof(bytes));
}

void CMatrixOrbitalSerialDisplay::Write(const char* bytes, int32 length)
{
	if (fPort == NULL || length < 0)
		return;
	const ssize_t written = fPort->Write(bytes, static_cast<size_t>(length));
	if (written > 0)
		fBytesSent += written;
	if (fPort->DeviceRemoved() && !fModuleGone) {
		// Holding a removed device open would keep its node (and, for an adapter, its number)
		// taken when it comes back.
		fPort->Close();
		fModuleGone = true;
	}
}

status_t CMatrixOrbitalSerialDisplay::Reopen()
{
	if (fPort == NULL)
		return B_NO_INIT;
	// Still away: the next attempt is another Reopen.
	return Open();
}

bool CMatrixOrbitalSerialDisplay::Gone()
{
	return fModuleGone;
}

bool CMatrixOrbitalSerialDisplay::OwnSize(int32*, int32*)
{
	// The module cannot be asked; the user says what it is.
	return false;
}

int32 CMatrixOrbitalSerialDisplay::PixelRowsPerCell()
{
	return kPixelRowsPerCell;
}

void CMatrixOrbitalSerialDisplay::DrawBars(const int32* lengths, int32 columns, int32 firstRow,
                                           int32 rows)
{
	if (firstRow == 0) {
		for (int32 column = 0; column < columns; column++)
			DrawVerticalBar(column, lengths[column]);
		return;
	}
	// The bar-drawing command fills whole columns, which would wipe out the rows above.
	char cells[128]; // one a column; int8 widths stay below
	columns = std::min<int32>(columns, sizeof(cells));
	for (int32 row = firstRow; row < firstRow + rows; row++) {
		const int32 rowsBelow = (firstRow + rows - 1 - row) * kPixelRowsPerCell;
		CursorTo(0, row);
		for (int32 column = 0; column < columns; column++)
			cells[column] = bar_cell(lengths[column], rowsBelow);
		Write(cells, columns);
	}
}

std::string CMatrixOrbitalSerialDisplay::ShownText(std::string_view text, size_t maxCells)
{
	return module_text(text, maxCells);
}

void CMatrixOrbitalSerialDisplay::DrawTextRow(const char* cells, int8 row, int8 width)
{
	DisplayString(cells, 0, row, width);
	const size_t cellCount = width > 0 ? static_cast<size_t>(width) : 0;
	for (size_t blank = strnlen(cells, cellCount); blank < cellCount; blank++)
		DisplayString(" ");
}

bigtime_t CMatrixOrbitalSerialDisplay::FramePause(int32 columns, int32 rows)
{
	// The pause covers every byte put on the line since the last discard, this frame's and any
	// sent between frames (the start-up sequence), so that the discard only ever meets bytes
	// that have left already.
	const int64 characters = std::max(TakeBytesSent(), frame_budget_bytes(columns, rows));
	// Without a port, at the module's 19200 bit/s and 10 bits a character.
	const bigtime_t lineTime =
	    fPort != NULL ? line_time_us(characters, *fPort) : line_time_us(characters, 0, 10);
	return lineTime + kFrameSlack;
}

int64 CMatrixOrbitalSerialDisplay::TakeBytesSent()
{
	const int64 sent = fBytesSent;
	fBytesSent = 0;
	return sent;
}

void CMatrixOrbitalSerialDisplay::InitHorizontalBarGraph()
{
	Command(kHorizontalBarCharacters);
}

void CMatrixOrbitalSerialDisplay::InitVerticalBarGraph()
{
	Command(kWideVerticalBarCharacters);
}

void CMatrixOrbitalSerialDisplay::InitThinVerticalBarGraph()
{
	Command(kNarrowVerticalBarCharacters);
}

void CMatrixOrbitalSerialDisplay::DrawVerticalBar(int8 column, int8 length)
{
	const char bytes[] = {static_cast<char>(kCommandStart), kVerticalBar,
	                      static_cast<char>(wire_position(column)), static_cast<char>(length)};
	Write(bytes, sizeof(bytes));
}

void CMatrixOrbitalSerialDisplay::DrawHorizontalBar(int8 column, int8 row, bool rightToLeft,
                                                    int8 length)
{
	const char bytes[] = {static_cast<char>(kCommandStart),
	                      kHorizontalBar,
	                      static_cast<char>(wire_position(column)),
	                      static_cast<char>(wire_position(row)),
	                      static_cast<char>(rightToLeft ? 0x01 : 0x00),
	                      static_cast<char>(length)};
	Write(bytes, sizeof(bytes));
}

BSerialPort* CMatrixOrbitalSerialDisplay::Port()
{
	return fPort;
}
