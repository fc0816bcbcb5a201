// SPDX-License-Identifier: GPL-2.0-or-later

#include "TestPort.h"

#include <tests/harness/WaitFor.h>

#include <SerialPort.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

// Opens a pseudo-terminal pair and, for a named port, publishes the slave's path as a locked
// symlink. A thread then moves bytes from the master into fReceived, which the waiting and copying
// methods read under fMutex. A bare port has no such thread, so its test drains the master with
// ReadAvailable. The destructor undoes the steps in an order that keeps the thread and the link
// valid until they are done with.
const std::chrono::microseconds CTestPort::kDeadline(kGenerousTimeout);

CTestPort::CTestPort()
{
	fMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	if (fMaster < 0 || grantpt(fMaster) != 0 || unlockpt(fMaster) != 0)
		throw std::runtime_error("no pseudo-terminal");
	char name[128];
	if (ptsname_r(fMaster, name, sizeof(name)) != 0)
		throw std::runtime_error("no pseudo-terminal name");
	fSlavePath = name;
	fSlave = open(fSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (fSlave < 0)
		throw std::runtime_error("cannot open " + fSlavePath);
}

// The bare constructor has completed before this body starts, so a throw from here still runs the
// destructor, which closes both descriptors. It therefore has to cope with a missing link, lock or
// thread.
CTestPort::CTestPort(const std::string& name) : CTestPort()
{
	termios settings;
	tcgetattr(fSlave, &settings);
	cfmakeraw(&settings);
	tcsetattr(fSlave, TCSANOW, &settings);

	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == nullptr)
		throw std::runtime_error("XDG_RUNTIME_DIR is not set");
	const std::string ports = std::string(runtime) + "/glowbar/ports";
	std::filesystem::create_directories(ports);
	chmod((std::string(runtime) + "/glowbar").c_str(), 0700);
	chmod(ports.c_str(), 0700);
	// Published as a module publishes itself: the link counts while its lock is held.
	fLock = lock_serial_port_name(ports.c_str(), name.c_str(), 1000000);
	if (fLock < 0)
		throw std::runtime_error("cannot lock the port name " + name);
	fLinkPath = ports + "/" + name;
	unlink(fLinkPath.c_str());
	if (symlink(fSlavePath.c_str(), fLinkPath.c_str()) != 0)
		throw std::runtime_error("cannot publish " + fLinkPath);

	fReader = std::thread(&CTestPort::ReadLoop, this);
}

CTestPort::~CTestPort()
{
	{
		std::lock_guard lock(fMutex);
		fStop = true;
	}
	// The thread must have ended before the master is closed, or it would poll a closed
	// descriptor. The link goes before the lock, so it is never left standing without one.
	if (fReader.joinable())
		fReader.join();
	if (!fLinkPath.empty())
		unlink(fLinkPath.c_str());
	if (fLock >= 0)
		close(fLock);
	close(fSlave);
	close(fMaster);
}

void CTestPort::ReadLoop()
{
	for (;;) {
		{
			std::lock_guard lock(fMutex);
			if (fStop)
				return;
		}
		pollfd ready = {fMaster, POLLIN, 0};
		// Waits outside fMutex, so readers are not held up, and for 20 ms at most, which bounds
		// how long the destructor waits for fStop to be seen.
		if (poll(&ready, 1, 20) <= 0 || (ready.revents & POLLIN) == 0)
			continue;
		uint8_t buffer[4096];
		const ssize_t count = read(fMaster, buffer, sizeof(buffer));
		if (count <= 0)
			continue;
		const auto now = std::chrono::steady_clock::now();
		std::lock_guard lock(fMutex);
		fReceived.bytes.insert(fReceived.bytes.end(), buffer, buffer + count);
		// One time per byte keeps both vectors the same length: a read of 3 bytes adds the same
		// instant three times.
		fReceived.times.insert(fReceived.times.end(), count, now);
		fArrived.notify_all();
	}
}

std::vector<uint8_t> CTestPort::ReadAvailable()
{
	std::vector<uint8_t> bytes;
	uint8_t buffer[4096];
	ssize_t count;
	// The master is non-blocking, so an empty line makes read fail and ends the loop instead of
	// hanging.
	while ((count = read(fMaster, buffer, sizeof(buffer))) > 0)
		bytes.insert(bytes.end(), buffer, buffer + count);
	return bytes;
}

received_bytes CTestPort::Received() const
{
	std::lock_guard lock(fMutex);
	return fReceived;
}

void CTestPort::Forget()
{
	std::lock_guard lock(fMutex);
	fReceived = received_bytes();
}

bool CTestPort::WaitFor(const std::function<bool(const std::vector<uint8_t>&)>& done,
                        std::chrono::microseconds deadline) const
{
	std::unique_lock lock(fMutex);
	// The condition runs with fMutex held, so it must look only at the bytes it is given; calling
	// Received or Bytes on this port would deadlock.
	return fArrived.wait_for(lock, deadline, [&] { return done(fReceived.bytes); });
}

bool CTestPort::WaitForCount(size_t count, std::chrono::microseconds deadline) const
{
	return WaitFor([count](const std::vector<uint8_t>& bytes) { return bytes.size() >= count; },
	               deadline);
}

long find_bytes(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle,
                size_t from)
{
	if (from > haystack.size())
		return -1;
	const auto found =
	    std::search(haystack.begin() + from, haystack.end(), needle.begin(), needle.end());
	// The index counts from the start of haystack, not from `from`: {1, 2} in {1, 2, 1, 2} from 1
	// gives 2.
	return found == haystack.end() ? -1 : static_cast<long>(found - haystack.begin());
}
