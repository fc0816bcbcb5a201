#pragma once

#include <SupportDefs.h>

#include <string>

// A pseudo-terminal pair for an emulated device: the master in packet mode, so that the
// writer's flushes show up, and the slave raw at a given speed, as a serial port comes up.
// Both ends stay open for the pair's lifetime, so the writer may close and reopen the slave
// without the pair hanging up; an open descriptor does not stand in the way of a writer that
// takes the port exclusively (TIOCEXCL only refuses later opens).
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

private:
	void Close();

	int fMaster = -1;
	int fSlave = -1;
	std::string fSlavePath;
};
