#pragma once

// A pseudo-terminal for tests: the test holds the master side, the code under test opens the
// slave device like a serial port.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

class CPseudoTerminal
{
public:
	CPseudoTerminal()
	{
		fMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
		if (fMaster >= 0 && grantpt(fMaster) == 0 && unlockpt(fMaster) == 0) {
			char name[128];
			if (ptsname_r(fMaster, name, sizeof(name)) == 0)
				fSlavePath = name;
		}
		// Keep the slave side alive between the test's opens, so the master never sees a hang-up.
		if (!fSlavePath.empty())
			fSlaveKeeper = open(fSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
	}
	~CPseudoTerminal()
	{
		if (fSlaveKeeper >= 0)
			close(fSlaveKeeper);
		if (fMaster >= 0)
			close(fMaster);
	}
	CPseudoTerminal(const CPseudoTerminal&) = delete;
	CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

	bool IsValid() const { return fMaster >= 0 && fSlaveKeeper >= 0; }
	int Master() const { return fMaster; }
	const std::string& SlavePath() const { return fSlavePath; }

	// Everything the master can read right now.
	std::vector<unsigned char> ReadAvailable()
	{
		std::vector<unsigned char> bytes;
		unsigned char buffer[4096];
		ssize_t count;
		while ((count = read(fMaster, buffer, sizeof(buffer))) > 0)
			bytes.insert(bytes.end(), buffer, buffer + count);
		return bytes;
	}

private:
	int fMaster = -1;
	int fSlaveKeeper = -1;
	std::string fSlavePath;
};
