#pragma once

// A Matrix Orbital character LCD module on a serial port: every command is one write of a
// short byte sequence starting with 0xFE, sent at once; nothing is read back.
//
// A module that goes away (unplugged) has its port closed at the first write that finds it gone;
// commands are then dropped until Reopen finds it under the same name again.

#include <addon/display/SerialDisplay.h>

#include <String.h>

class CMatrixOrbitalSerialDisplay : public ISerialDisplay
{
public:
	CMatrixOrbitalSerialDisplay();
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

	// The bytes the port took since the last call: what is on its way to the module.
	int64 TakeBytesSent();

	// Whether the module went away after its port had opened.
	bool ModuleGone() const { return fModuleGone; }
	// Opens the port of the name Init was given again and configures it; B_OK when the module
	// is back. The start-up sequence is the caller's to send.
	status_t Reopen();

private:
	void NewPort();
	status_t Open(const char* deviceName);
	status_t CommonInit();
	void Command(uint8 code);

	status_t fInitStatus;
	BSerialPort* fPort;
	int64 fBytesSent;
	BString fDeviceName;
	bool fModuleGone;
};
