// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A serial port on a terminal device, always in raw mode, held exclusively while open.
//
// Names: a name with a slash is a path. Otherwise the user's ports folder is asked first (see
// serial_ports_folder; emulated modules publish themselves there as symbolic links, followed
// only while their publisher lives), then /dev/NAME; finally "serialN" stands for
// /dev/ttyS(N-1), the old name of the first ports. A pseudo-terminal is opened only through a
// live link in the ports folder: its number is soon reused by somebody's terminal. A name that
// leads to one of the kernel's consoles is absent; the console opens only by its path.
//
// Once open, the device is checked against what the path leads to then: a port opens only on
// the device its name means (B_PORT_NAME_MOVED when the name moved on meanwhile).
//
// Close gives the terminal back with the settings Open found on it.
//
// Writes never wait without bound: a write that cannot finish within kSerialWriteBound is cut
// short, and while the line stays blocked further writes are dropped at once, until the line
// takes data again. A port object is used by one thread at a time.
//
// A device that goes away under an open port (a USB adapter unplugged, an emulated module that
// ended) is noticed by the writes: DeviceRemoved() then holds until the port is opened again.

#include <Path.h>
#include <SupportDefs.h>

#include <sys/types.h>

#include <termios.h>

#include <string>
#include <vector>

enum data_rate
{
	B_0_BPS = 0,
	B_50_BPS,
	B_75_BPS,
	B_110_BPS,
	B_134_BPS,
	B_150_BPS,
	B_200_BPS,
	B_300_BPS,
	B_600_BPS,
	B_1200_BPS,
	B_1800_BPS,
	B_2400_BPS,
	B_4800_BPS,
	B_9600_BPS,
	B_19200_BPS,
	B_38400_BPS,
	B_57600_BPS,
	B_115200_BPS,
	B_230400_BPS,
	B_31250_BPS,
};

enum data_bits
{
	B_DATA_BITS_7 = 0,
	B_DATA_BITS_8 = 1
};

enum stop_bits
{
	B_STOP_BITS_1 = 0,
	B_STOP_BITS_2 = 1
};

enum parity_mode
{
	B_NO_PARITY = 0,
	B_ODD_PARITY = 1,
	B_EVEN_PARITY = 2
};

// Flow control flags for SetFlowControl; they may be combined.
enum
{
	B_NOFLOW_CONTROL = 0,
	B_HARDWARE_CONTROL = 1, // RTS/CTS
	B_SOFTWARE_CONTROL = 2, // XON/XOFF
};

// The bits per second a data_rate stands for: 0 for B_0_BPS and for a value outside the
// enumeration. The one table of the speeds, which the port sets and the add-on paces by.
uint32 data_rate_bits_per_second(data_rate rate);
// The data_rate of a speed in bits per second; B_0_BPS for a speed the enumeration lacks.
data_rate data_rate_for_bits_per_second(uint32 bitsPerSecond);

// The longest a Write waits for a blocked line: about three frames of a 40x4 display at
// 19200 bit/s.
constexpr bigtime_t kSerialWriteBound = 250000;

class BSerialPort
{
public:
	BSerialPort();
	virtual ~BSerialPort();

	BSerialPort(const BSerialPort&) = delete;
	BSerialPort& operator=(const BSerialPort&) = delete;

	// The descriptor (positive) or an error: B_NOT_A_TERMINAL for anything that is not a
	// terminal device (nothing is written to it), B_UNPUBLISHED_TERMINAL for a pseudo-terminal
	// not reached through a live link of the ports folder, B_BUSY while another port object or
	// program holds the device, or the system's reason (B_ENTRY_NOT_FOUND, ...).
	status_t Open(const char* portName);
	void Close(); // gives queued output a moment to leave, then discards the rest

	ssize_t Read(void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	void SetBlocking(bool blocking);        // reads wait for data (the default) or not
	status_t SetTimeout(bigtime_t timeout); // longest wait of a blocking read

	// The setters store the setting and apply it to an open port; one the device refuses is
	// not kept (B_UNSUPPORTED or the system's reason). The getters read an open port's settings
	// back from the device.
	status_t SetDataRate(data_rate rate);
	data_rate DataRate(); // B_0_BPS for a speed outside the enumeration
	status_t SetDataBits(data_bits bits);
	data_bits DataBits();
	status_t SetStopBits(stop_bits bits);
	stop_bits StopBits();
	status_t SetParityMode(parity_mode mode);
	parity_mode ParityMode();
	status_t SetFlowControl(uint32 flowControl);
	uint32 FlowControl();

	// Whether a write found the device gone: it failed as writes to a removed device do (EIO,
	// ENXIO, ENODEV), or it was held up and the port's name no longer leads to the device.
	bool DeviceRemoved() const { return fRemoved; }

	status_t ClearInput();  // discards received bytes not yet read
	status_t ClearOutput(); // discards bytes queued in the driver that have not left yet

	// The ports folder's entries, then the serial devices in /dev (ttyS* backed by a UART,
	// ttyUSB*, ttyACM*), each part sorted. CountDevices looks afresh.
	int32 CountDevices();
	status_t GetDeviceName(int32 index, char* name, size_t bufferSize = B_OS_NAME_LENGTH);

private:
	status_t ApplySettings();
	void CheckRemoved(int error);
	template <typename Setting> status_t Change(Setting& setting, Setting value);

	int fFd = -1;
	termios fFoundSettings{}; // what Open found on the device, put back by Close
	data_rate fDataRate = B_19200_BPS;
	data_bits fDataBits = B_DATA_BITS_8;
	stop_bits fStopBits = B_STOP_BITS_1;
	parity_mode fParityMode = B_NO_PARITY;
	uint32 fFlowControl = B_HARDWARE_CONTROL;
	bool fBlocking = true;
	bigtime_t fTimeout = B_INFINITE_TIMEOUT;
	bool fWriteBlocked = false; // the last write ran into its bound
	bool fRemoved = false;
	std::string fPath; // what the name led to when it opened
	dev_t fDevice = 0; // the device it opened
	std::vector<std::string> fDevices;
};

// The user's ports folder: $XDG_RUNTIME_DIR/glowbar/ports, or /tmp/glowbar-UID/ports without
// XDG_RUNTIME_DIR. The path is set whenever it can be formed. B_OK when the folder exists (made
// 0700 with create) and is safe to use: the user's own, a real folder, not writable by others;
// B_PERMISSION_DENIED when it is not safe, with the folder and the reason in refusal ("directory
// /tmp/glowbar-1000/ports has unsafe permissions (0777)"); B_ENTRY_NOT_FOUND when it is missing.
status_t serial_ports_folder(BPath* folder, bool create = false, std::string* refusal = nullptr);

// A port is published in the ports folder as a symbolic link NAME with the file ".NAME.lock"
// beside it, on which the publisher holds an exclusive lock (flock) for as long as the link is
// to be followed. A link whose lock nobody holds is dead: it is neither followed nor listed, and
// lookups remove it.
//
// Takes the lock of NAME in the folder, waiting up to `patience` while a lookup holds it for a
// moment: the lock file's descriptor, to keep open while the link stands, or B_NAME_IN_USE
// while another publisher holds it.
int lock_serial_port_name(const char* folder, const char* name, bigtime_t patience);

// Whether the path names an entry of the ports folder.
bool is_in_serial_ports_folder(const char* path);
// Whether the path is a live link of the ports folder.
bool is_published_serial_port(const char* path);
// Whether it is, and leads to the device, checked with the publisher's lock held throughout.
bool is_published_serial_port(const char* path, dev_t device);

// The device path a port name stands for, by the rules above; nothing is opened. A name that
// leads to one of the kernel's consoles (/proc/consoles, /dev/console) is absent,
// B_ENTRY_NOT_FOUND with the path set: the console opens only by its path.
status_t serial_port_path(const char* portName, BPath* path);

// Has every port name in this process stand for the port published as `portName` in the ports
// folder, for a program that runs a module of its own and shows a whole run on it, whatever
// port a user saved: glowbar-player --emulate-lcd. NULL or "" ends it. Other programs, and the
// device list, are not affected.
void set_serial_port_stand_in(const char* portName);

// The names CountDevices and GetDeviceName report, in their order; consoles are left out.
std::vector<std::string> serial_device_names();

// A USB serial adapter's stable name: the path under /dev/serial/by-id/ that leads to it
// whichever ttyUSB or ttyACM number it got, and that number's device name ("ttyUSB0").
struct serial_stable_name
{
	std::string path;
	std::string device;
};

// The stable names present, sorted by path.
std::vector<serial_stable_name> serial_stable_names();
