// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A pseudo-terminal standing in for a serial line: the code under test opens the slave device
// as a port, the test holds the master side.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct received_bytes
{
	std::vector<uint8_t> bytes;
	std::vector<std::chrono::steady_clock::time_point> times; // arrival of each byte
};

class CTestPort
{
public:
	// A bare line, left as the system makes it: the test reads and writes Master() itself.
	CTestPort();
	// A raw line published as $XDG_RUNTIME_DIR/glowbar/ports/NAME, whose master side a thread
	// reads continuously, keeping every byte with its arrival time.
	explicit CTestPort(const std::string& name);
	~CTestPort();
	CTestPort(const CTestPort&) = delete;
	CTestPort& operator=(const CTestPort&) = delete;

	int Master() const { return fMaster; } // non-blocking
	const std::string& SlavePath() const { return fSlavePath; }
	int SlaveFd() const { return fSlave; } // held open, so the line never hangs up

	// A bare line: everything the master can read right now.
	std::vector<uint8_t> ReadAvailable();

	// A published line: what the thread has read so far.
	received_bytes Received() const;
	std::vector<uint8_t> Bytes() const { return Received().bytes; }
	void Forget(); // drops everything received so far

	// Waits until `done` holds for what was received, or a generous deadline passes.
	bool WaitFor(const std::function<bool(const std::vector<uint8_t>&)>& done,
	             std::chrono::microseconds deadline = kDeadline) const;
	bool WaitForCount(size_t count, std::chrono::microseconds deadline = kDeadline) const;

private:
	static const std::chrono::microseconds kDeadline;

	void ReadLoop();

	int fMaster = -1;
	int fSlave = -1;
	std::string fSlavePath;
	std::string fLinkPath;
	int fLock = -1; // held while the link is published
	mutable std::mutex fMutex;
	mutable std::condition_variable fArrived;
	received_bytes fReceived; // guarded by fMutex
	bool fStop = false;       // guarded by fMutex
	std::thread fReader;
};

// Where `needle` first occurs in `haystack` at or after `from`, or -1.
long find_bytes(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle,
                size_t from = 0);
