// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>

// A pseudo-terminal pair for an emulated device: the master in packet mode, so that the
// writer's flushes show up, and the slave raw at a given speed, as a serial port comes up.
// Both ends stay open for the pair's lifetime, so the writer may close and reopen the slave
// without the pair hanging up; an open descriptor does not stand in the way of a writer that
// takes the port exclusively (TIOCEXCL only refuses later opens).
//
// A serial port forgets TIOCEXCL when its last user closes it. A pseudo-terminal's slave lives
// as long as its master, and keeps the flag: the writer's next open would fail with EBUSY for
// anyone but root. So the pair watches its slave for closes and lifts the flag after each.
class CPseudoTerminal
{
public:
	CPseudoTerminal() = default;
	~CPseudoTerminal();
	CPseudoTerminal(const CPseudoTerminal&) = delete;
	CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

	status_t Open(int32 bitsPerSecond);

	int MasterFd() const { return fMaster; }
	int SlaveFd() const { return fSlave; }
	const std::string& SlavePath() const { return fSlavePath; }

	// Readable when a writer closed the slave; -1 when closes cannot be watched.
	int CloseWatchFd() const { return fCloseWatch; }
	// Takes the close notices and makes the port open to the next writer.
	void WriterClosed();

private:
	void Close();

	int fMaster = -1;
	int fSlave = -1;
	int fCloseWatch = -1;
	std::string fSlavePath;
};
