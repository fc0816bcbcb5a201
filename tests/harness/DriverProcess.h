// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Another program's LCD driver (LCDd, lcd4linux) run in the foreground against the emulator,
// its output in a log file, and ended by SIGTERM as a service is.

#include <tests/harness/SpawnProgram.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

// Writes a driver's configuration to PATH, readable by this user alone (lcd4linux refuses one
// that others may read), and returns PATH.
inline std::string write_configuration(const std::string& path, const std::string& text)
{
	std::ofstream(path) << text;
	chmod(path.c_str(), 0600);
	return path;
}

class CDriverProcess
{
public:
	CDriverProcess(const std::string& program, const std::vector<std::string>& arguments,
	               const std::string& log)
	    : fLog(log), fPid(spawn_program(program, arguments, log))
	{
	}
	~CDriverProcess() { Kill(SIGTERM); }
	CDriverProcess(const CDriverProcess&) = delete;
	CDriverProcess& operator=(const CDriverProcess&) = delete;

	bool Running() const
	{
		int status;
		if (fPid > 0 && !fStatus && waitpid(fPid, &status, WNOHANG) == fPid)
			fStatus = status;
		return fPid > 0 && !fStatus;
	}
	std::string Log() const { return read_file(fLog); }
	// Sends `signal` and waits for nothing: SIGSTOP and SIGCONT.
	void Signal(int signal)
	{
		if (fPid > 0 && Running())
			kill(fPid, signal);
	}
	// Ends the program with `signal` and reaps it; SIGKILL follows when it does not end.
	void Kill(int signal)
	{
		// A child that Running() has reaped is gone: its pid may be another process's by now.
		if (fPid <= 0 || !Running())
			return;
		kill(fPid, signal);
		if (!wait_for([&] { return !Running(); })) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fStatus = 0;
		}
	}

private:
	std::string fLog;
	pid_t fPid;
	// The child's wait status, once it has been reaped.
	mutable std::optional<int> fStatus;
};
