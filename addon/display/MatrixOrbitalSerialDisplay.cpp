#include "MatrixOrbitalSerialDisplay.h"

#include <cstring>

namespace {

constexpr uint8 kCommand = 0xFE;

// The module counts columns and rows from 1; a coordinate byte is the low 8 bits.
uint8 wire_position(int8 position)
{
	return static_cast<uint8>(position + 1);
}

} // namespace

CMatrixOrbitalSerialDisplay::CMatrixOrbitalSerialDisplay()
    : fInitStatus(B_NO_INIT), fPort(NULL), fBytesSent(0), fDeviceName(), fModuleGone(false)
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
	return Open(name);
}

status_t CMatrixOrbitalSerialDisplay::Init(const char* deviceName)
{
	NewPort();
	return Open(deviceName);
}

void CMatrixOrbitalSerialDisplay::NewPort()
{
	// A second Init replaces the port instead of leaking the first one.
	delete fPort;
	fPort = new BSerialPort;
}

status_t CMatrixOrbitalSerialDisplay::Open(const char* deviceName)
{
	fDeviceName = deviceName;
	fModuleGone = false;
	fInitStatus = fPort->Open(deviceName);
	if (fInitStatus > 0)
		fInitStatus = CommonInit();
	return fInitStatus;
}

status_t CMatrixOrbitalSerialDisplay::CommonInit()
{
	fPort->SetFlowControl(B_HARDWARE_CONTROL);
	fPort->SetDataBits(B_DATA_BITS_8);
	fPort->SetParityMode(B_NO_PARITY);
	fPort->SetStopBits(B_STOP_BITS_1);
	fPort->SetDataRate(B_19200_BPS);
	return B_OK;
}

status_t CMatrixOrbitalSerialDisplay::InitCheck()
{
	return fInitStatus;
}

void CMatrixOrbitalSerialDisplay::Command(uint8 code)
{
	const char bytes[] = {static_cast<char>(kCommand), static_cast<char>(code)};
	Write(bytes, sizeof(bytes));
}

void CMatrixOrbitalSerialDisplay::AutoWrap(bool on)
{
	Command(on ? 0x43 : 0x44);
}

void CMatrixOrbitalSerialDisplay::AutoScroll(bool on)
{
	Command(on ? 0x51 : 0x52);
}

void CMatrixOrbitalSerialDisplay::Cursor(bool underline, bool blinkingBlock)
{
	Command(underline ? 0x4A : 0x4B);
	Command(blinkingBlock ? 0x53 : 0x54);
}

void CMatrixOrbitalSerialDisplay::Backlight(bool on)
{
	if (on) {
		// The third byte is the time-out in minutes; 0 keeps the light on.
		const char bytes[] = {static_cast<char>(kCommand), 0x42, 0x00};
		Write(bytes, sizeof(bytes));
	} else
		Command(0x46);
}

void CMatrixOrbitalSerialDisplay::Clear()
{
	Command(0x58);
}

void CMatrixOrbitalSerialDisplay::Home()
{
	Command(0x48);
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
	const char bytes[] = {static_cast<char>(kCommand), 0x47,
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
	const BString name = fDeviceName;
	const status_t status = Open(name.String());
	// Still away: the next attempt is another Reopen.
	if (status != B_OK)
		fModuleGone = true;
	return status;
}

int64 CMatrixOrbitalSerialDisplay::TakeBytesSent()
{
	const int64 sent = fBytesSent;
	fBytesSent = 0;
	return sent;
}

void CMatrixOrbitalSerialDisplay::InitHorizontalBarGraph()
{
	Command(0x68);
}

void CMatrixOrbitalSerialDisplay::InitVerticalBarGraph()
{
	Command(0x76);
}

void CMatrixOrbitalSerialDisplay::InitThinVerticalBarGraph()
{
	Command(0x73);
}

void CMatrixOrbitalSerialDisplay::DrawVerticalBar(int8 column, int8 length)
{
	const char bytes[] = {static_cast<char>(kCommand), 0x3D,
	                      static_cast<char>(wire_position(column)), static_cast<char>(length)};
	Write(bytes, sizeof(bytes));
}

void CMatrixOrbitalSerialDisplay::DrawHorizontalBar(int8 column, int8 row, bool rightToLeft,
                                                    int8 length)
{
	const char bytes[] = {static_cast<char>(kCommand),
	                      0x7C,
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
