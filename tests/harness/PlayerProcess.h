// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <vector>

class CTemporaryFolder;

// glowbar-player (or any program) run by a test: on a pseudo-terminal whose output is
// collected, or with standard output and error collected apart. The environment is the test's,
// with the given variables set (an empty value unsets one).
class CPlayerProcess
{
public:
	struct Setup
	{
		std::vector<std::string> arguments; // arguments[0] is the program
		std::map<std::string, std::string> environment;
		bool terminal = false;
		uint16 columns = 100; // the terminal's size
		uint16 rows = 30;
		// For a program the test holds stopped: in a process group of its own, whose parent
		// (the test) is outside it, the group is never orphaned while the test runs, so the
		// kernel never continues it (an orphaned group with a stopped member gets SIGCONT, as
		// when the shell that started the test ends). On a terminal it has a session anyway.
		bool ownProcessGroup = false;
	};

	explicit CPlayerProcess(const Setup& setup);
	~CPlayerProcess();
	CPlayerProcess(const CPlayerProcess&) = delete;
	CPlayerProcess& operator=(const CPlayerProcess&) = delete;

	bool Started() const { return fPid > 0; }
	pid_t Pid() const { return fPid; }
	// The exit code, or 128 + the signal; nothing when it did not end within the timeout.
	std::optional<int> Wait(bigtime_t timeout);
	void Signal(int signal);
	// Types on the terminal.
	void Type(const std::string& keys);
	// Gives the terminal a new size, as a terminal window's user would; the program gets
	// SIGWINCH.
	void ResizeTerminal(uint16 columns, uint16 rows);
	// Waits until the terminal's output holds text, counting from byte from on.
	bool WaitForOutput(const std::string& text, bigtime_t timeout, size_t from = 0);

	// The terminal's output, or standard output without a terminal.
	std::string Output();
	std::string Errors();
	// The terminal's local modes (ICANON, ECHO ...), read through its master side.
	tcflag_t TerminalLocalModes() const;

private:
	void Drain();

	pid_t fPid = -1;
	int fMaster = -1;
	int fOutputPipe = -1;
	int fErrorPipe = -1;
	std::optional<int> fExit;
	std::mutex fLock;
	std::string fOutput; // guarded by fLock
	std::string fErrors; // guarded by fLock
	std::thread fReader;
};

// The environment of a program run apart from the user's desktop: the XDG configuration and
// runtime folders those of folder, no display of the machine's (GLOWBAR_DISPLAY none, DISPLAY and
// WAYLAND_DISPLAY unset) and SDL's own choice of audio driver (SDL_AUDIODRIVER unset). Callers
// change and add what their runs need.
std::map<std::string, std::string> headless_environment(const CTemporaryFolder& folder);
