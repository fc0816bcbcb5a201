// SPDX-License-Identifier: GPL-2.0-or-later

#include <SerialPort.h>

#include "LineSpeed.h"
#include "private/DeviceFolder.h"

#include <OS.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// In the order of the enumeration, which puts 31250 after 230400.
constexpr uint32 kBitsPerSecond[] = {0,     50,    75,    110,    134,    150,  200,
                                     300,   600,   1200,  1800,   2400,   4800, 9600,
                                     19200, 38400, 57600, 115200, 230400, 31250};

constexpr speed_t kSpeeds[] = {B0,     B50,    B75,    B110,    B134,   B150,  B200,
                               B300,   B600,   B1200,  B1800,   B2400,  B4800, B9600,
                               B19200, B38400, B57600, B115200, B230400};

static_assert(std::size(kBitsPerSecond) == B_31250_BPS + 1);
static_assert(std::size(kSpeeds) == B_230400_BPS + 1);

// The longest Close waits for queued output to leave before discarding it. Without the discard,
// a line held up by flow control would keep close() waiting for the driver's own limit (30 s).
constexpr bigtime_t kCloseDrainLimit = 2000000;

int poll_timeout_ms(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return 0;
	return int(std::min<bigtime_t>((microseconds + 999) / 1000, 1000000));
}

// Waits until the descriptor is ready for events, at most until the deadline (a system_time()
// value, or B_INFINITE_TIMEOUT). False when the deadline passed first.
bool wait_until_ready(int fd, short events, bigtime_t deadline)
{
	while (true) {
		bigtime_t left = deadline == B_INFINITE_TIMEOUT ? -1 : deadline - system_time();
		if (deadline != B_INFINITE_TIMEOUT && left <= 0)
			return false;
		pollfd entry = {fd, events, 0};
		int result = poll(&entry, 1, left < 0 ? -1 : poll_timeout_ms(left));
		if (result > 0)
			return true;
		if (result < 0 && errno != EINTR)
			return true; // let the next read or write report what is wrong
	}
}

// A system call's result as the kit returns it: the count, or errno's status code on failure.
ssize_t result_or_status(ssize_t result)
{
	return result < 0 ? ssize_t(status_from_errno(errno)) : result;
}

// The slave sides of pseudo-terminals: character devices 136 to 143.
bool is_pseudo_terminal(const struct stat& info)
{
	return S_ISCHR(info.st_mode) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143;
}

// Whether the device opened, `opened` its fstat, is the one the path leads to now. A ports
// folder entry counts only as a live link to it; a pseudo-terminal opens only that way.
status_t opened_device_status(const char* path, const struct stat& opened)
{
	if (is_in_serial_ports_folder(path)) {
		if (is_published_serial_port(path, opened.st_rdev))
			return B_OK;
		if (is_published_serial_port(path))
			return B_PORT_NAME_MOVED;
		return is_pseudo_terminal(opened) ? B_UNPUBLISHED_TERMINAL : B_ENTRY_NOT_FOUND;
	}
	if (is_pseudo_terminal(opened) && !is_in_test_device_folder(path))
		return B_UNPUBLISHED_TERMINAL;
	struct stat now;
	if (stat(path, &now) != 0 || !S_ISCHR(now.st_mode) || now.st_rdev != opened.st_rdev)
		return B_PORT_NAME_MOVED;
	return B_OK;
}

} // namespace

uint32 data_rate_bits_per_second(data_rate rate)
{
	const int32 index = int32(rate);
	if (index < 0 || index >= int32(std::size(kBitsPerSecond)))
		return 0;
	return kBitsPerSecond[index];
}

data_rate data_rate_for_bits_per_second(uint32 bitsPerSecond)
{
	const uint32* found =
	    std::find(std::begin(kBitsPerSecond), std::end(kBitsPerSecond), bitsPerSecond);
	return found == std::end(kBitsPerSecond) ? B_0_BPS : data_rate(found - kBitsPerSecond);
}

BSerialPort::BSerialPort() : fDevices(serial_device_names()) {}

BSerialPort::~BSerialPort()
{
	Close();
}

status_t BSerialPort::Open(const char* portName)
{
	Close();
	BPath path;
	status_t status = serial_port_path(portName, &path);
	if (status != B_OK)
		return status;

	// Look before opening: opening a FIFO or a regular file has effects of its own, and the
	// bytes meant for a display must never land in a file.
	struct stat info;
	if (stat(path.Path(), &info) != 0)
		return status_from_errno(errno);
	if (!S_ISCHR(info.st_mode))
		return B_NOT_A_TERMINAL;
	int fd = open(path.Path(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return status_from_errno(errno);
	if (fd == 0) {
		// Callers take a result above 0 as success; keep clear of a closed standard input.
		int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
		close(fd);
		if (moved < 0)
			return status_from_errno(errno);
		fd = moved;
	}
	if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(fd)) {
		close(fd);
		return B_NOT_A_TERMINAL;
	}
	// Checked once open, against the device opened: a dead link's terminal may be somebody's
	// shell by now, and a name may lead elsewhere than when it was looked at. Opening a terminal
	// changes nothing on it.
	status = opened_device_status(path.Path(), info);
	if (status != B_OK) {
		close(fd);
		return status;
	}
	// TIOCEXCL keeps other programs out (root excepted); the lock also keeps out other port
	// objects of this process and programs that use the same convention.
	if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		status = errno == EWOULDBLOCK ? B_BUSY : status_from_errno(errno);
		close(fd);
		return status;
	}
	if (tcgetattr(fd, &fFoundSettings) != 0) {
		status = status_from_errno(errno);
		close(fd);
		return status;
	}
	ioctl(fd, TIOCEXCL);

	fFd = fd;
	fWriteBlocked = false;
	fRemoved = false;
	fPath = path.Path();
	fDevice = info.st_rdev;
	// Raw mode is in place once the settings are applied; a line setting this device cannot
	// take is left for its setter to report.
	status = ApplySettings();
	if (status != B_OK && status != B_UNSUPPORTED) {
		Close();
		return status;
	}
	return fd;
}

void BSerialPort::Close()
{
	if (fFd < 0)
		return;
	// Queued output normally leaves in moments. A line that stops moving for as long as a
	// write may wait (flow control holding it) is given up on.
	bigtime_t now = system_time();
	bigtime_t limit = now + kCloseDrainLimit;
	bigtime_t lastProgress = now;
	int queued = 0;
	int previous = -1;
	while (ioctl(fFd, TIOCOUTQ, &queued) == 0 && queued > 0) {
		now = system_time();
		if (previous < 0 || queued < previous)
			lastProgress = now;
		if (now >= limit || now - lastProgress >= kSerialWriteBound)
			break;
		previous = queued;
		snooze(2000);
	}
	// Discard only what is stuck: a flush with nothing queued would still tell the other end
	// of a pseudo-terminal to drop what it has taken but not yet sent.
	if (queued > 0)
		tcflush(fFd, TCOFLUSH);
	// Whoever uses the terminal next finds it as it was: not raw, no flow control it never had.
	tcsetattr(fFd, TCSANOW, &fFoundSettings);
	ioctl(fFd, TIOCNXCL);
	close(fFd);
	fFd = -1;
}

status_t BSerialPort::ApplySettings()
{
	termios settings;
	if (tcgetattr(fFd, &settings) != 0)
		return status_from_errno(errno);
	// Raw: bytes pass unchanged in both directions (a cooked line turns 0x0A into 0D 0A).
	cfmakeraw(&settings);
	settings.c_cflag |= CLOCAL | CREAD;
	settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
	settings.c_cflag |= fDataBits == B_DATA_BITS_7 ? CS7 : CS8;
	if (fStopBits == B_STOP_BITS_2)
		settings.c_cflag |= CSTOPB;
	if (fParityMode != B_NO_PARITY)
		settings.c_cflag |= PARENB | (fParityMode == B_ODD_PARITY ? PARODD : 0);
	if ((fFlowControl & B_HARDWARE_CONTROL) != 0)
		settings.c_cflag |= CRTSCTS;
	settings.c_iflag &= ~(IXON | IXOFF | IXANY);
	if ((fFlowControl & B_SOFTWARE_CONTROL) != 0)
		settings.c_iflag |= IXON | IXOFF;
	if (fDataRate < B_31250_BPS) {
		cfsetospeed(&settings, kSpeeds[fDataRate]);
		cfsetispeed(&settings, kSpeeds[fDataRate]);
	}
	if (tcsetattr(fFd, TCSANOW, &settings) != 0)
		return status_from_errno(errno);
	// Some terminals ignore what they cannot do (a pseudo-terminal is always 8N1): check.
	termios applied;
	if (tcgetattr(fFd, &applied) != 0)
		return status_from_errno(errno);
	const tcflag_t lineFlags = CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS;
	if ((applied.c_cflag & lineFlags) != (settings.c_cflag & lineFlags))
		return B_UNSUPPORTED;
	// 31250 bit/s has no termios constant.
	if (fDataRate == B_31250_BPS)
		return set_line_speed(fFd, data_rate_bits_per_second(B_31250_BPS));
	return B_OK;
}

template <typename Setting> status_t BSerialPort::Change(Setting& setting, Setting value)
{
	Setting previous = setting;
	setting = value;
	if (fFd < 0)
		return B_OK;
	status_t status = ApplySettings();
	if (status != B_OK) {
		// A setting the device refuses is not kept; the port stays as it was.
		setting = previous;
		ApplySettings();
	}
	return status;
}

ssize_t BSerialPort::Read(void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (fBlocking) {
		bigtime_t deadline = fTimeout >= B_INFINITE_TIMEOUT - system_time()
		                         ? B_INFINITE_TIMEOUT
		                         : system_time() + fTimeout;
		if (!wait_until_ready(fFd, POLLIN, deadline))
			return 0;
	}
	ssize_t result;
	do {
		result = read(fFd, buffer, size);
	} while (result < 0 && errno == EINTR);
	if (result < 0 && errno == EAGAIN)
		return 0;
	return result_or_status(result);
}

ssize_t BSerialPort::Write(const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	const auto* bytes = static_cast<const uint8*>(buffer);
	size_t written = 0;
	bigtime_t deadline = system_time() + kSerialWriteBound;
	while (written < size) {
		ssize_t result = write(fFd, bytes + written, size - written);
		if (result > 0) {
			written += size_t(result);
			fWriteBlocked = false;
			continue;
		}
		if (result < 0 && errno == EINTR)
			continue;
		if (result < 0 && errno != EAGAIN) {
			CheckRemoved(errno);
			return written > 0 ? ssize_t(written) : result_or_status(result);
		}
		// The line is full. While it stays blocked, the rest is dropped at once: the caller may
		// hold a lock that others wait for.
		if (fWriteBlocked || !wait_until_ready(fFd, POLLOUT, deadline)) {
			fWriteBlocked = true;
			CheckRemoved(EAGAIN);
			return written > 0 ? ssize_t(written) : ssize_t(B_WOULD_BLOCK);
		}
	}
	return ssize_t(written);
}

void BSerialPort::CheckRemoved(int error)
{
	if (error == EIO || error == ENXIO || error == ENODEV) {
		fRemoved = true;
		return;
	}
	// A line held up by flow control may be a module switched off, which comes back by itself,
	// or a device whose name has gone (an adapter's node, a published link).
	struct stat info;
	fRemoved = stat(fPath.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != fDevice;
}

void BSerialPort::SetBlocking(bool blocking)
{
	fBlocking = blocking;
}

status_t BSerialPort::SetTimeout(bigtime_t timeout)
{
	if (timeout < 0)
		return B_BAD_VALUE;
	fTimeout = timeout;
	return B_OK;
}

status_t BSerialPort::SetDataRate(data_rate rate)
{
	if (rate < B_0_BPS || rate > B_31250_BPS)
		return B_BAD_VALUE;
	return Change(fDataRate, rate);
}

data_rate BSerialPort::DataRate()
{
	if (fFd < 0)
		return fDataRate;
	uint32 bitsPerSecond = 0;
	if (get_line_speed(fFd, &bitsPerSecond) != B_OK)
		return B_0_BPS;
	return data_rate_for_bits_per_second(bitsPerSecond);
}

status_t BSerialPort::SetDataBits(data_bits bits)
{
	if (bits != B_DATA_BITS_7 && bits != B_DATA_BITS_8)
		return B_BAD_VALUE;
	return Change(fDataBits, bits);
}

data_bits BSerialPort::DataBits()
{
	termios settings;
	if (fFd < 0 || tcgetattr(fFd, &settings) != 0)
		return fDataBits;
	return (settings.c_cflag & CSIZE) == CS7 ? B_DATA_BITS_7 : B_DATA_BITS_8;
}

status_t BSerialPort::SetStopBits(stop_bits bits)
{
	if (bits != B_STOP_BITS_1 && bits != B_STOP_BITS_2)
		return B_BAD_VALUE;
	return Change(fStopBits, bits);
}

stop_bits BSerialPort::StopBits()
{
	termios settings;
	if (fFd < 0 || tcgetattr(fFd, &settings) != 0)
		return fStopBits;
	return (settings.c_cflag & CSTOPB) != 0 ? B_STOP_BITS_2 : B_STOP_BITS_1;
}

status_t BSerialPort::SetParityMode(parity_mode mode)
{
	if (mode != B_NO_PARITY && mode != B_ODD_PARITY && mode != B_EVEN_PARITY)
		return B_BAD_VALUE;
	return Change(fParityMode, mode);
}

parity_mode BSerialPort::ParityMode()
{
	termios settings;
	if (fFd < 0 || tcgetattr(fFd, &settings) != 0)
		return fParityMode;
	if ((settings.c_cflag & PARENB) == 0)
		return B_NO_PARITY;
	return (settings.c_cflag & PARODD) != 0 ? B_ODD_PARITY : B_EVEN_PARITY;
}

status_t BSerialPort::SetFlowControl(uint32 flowControl)
{
	if ((flowControl & ~uint32(B_HARDWARE_CONTROL | B_SOFTWARE_CONTROL)) != 0)
		return B_BAD_VALUE;
	return Change(fFlowControl, flowControl);
}

uint32 BSerialPort::FlowControl()
{
	termios settings;
	if (fFd < 0 || tcgetattr(fFd, &settings) != 0)
		return fFlowControl;
	uint32 flowControl = B_NOFLOW_CONTROL;
	if ((settings.c_cflag & CRTSCTS) != 0)
		flowControl |= B_HARDWARE_CONTROL;
	if ((settings.c_iflag & IXON) != 0)
		flowControl |= B_SOFTWARE_CONTROL;
	return flowControl;
}

status_t BSerialPort::ClearInput()
{
	if (fFd < 0)
		return B_NO_INIT;
	return tcflush(fFd, TCIFLUSH) == 0 ? B_OK : status_from_errno(errno);
}

status_t BSerialPort::ClearOutput()
{
	if (fFd < 0)
		return B_NO_INIT;
	return tcflush(fFd, TCOFLUSH) == 0 ? B_OK : status_from_errno(errno);
}

int32 BSerialPort::CountDevices()
{
	fDevices = serial_device_names();
	return int32(fDevices.size());
}

status_t BSerialPort::GetDeviceName(int32 index, char* name, size_t bufferSize)
{
	if (name == nullptr || index < 0 || size_t(index) >= fDevices.size())
		return B_BAD_INDEX;
	const std::string& device = fDevices[size_t(index)];
	if (device.size() >= bufferSize)
		return B_NAME_TOO_LONG;
	std::memcpy(name, device.c_str(), device.size() + 1);
	return B_OK;
}
