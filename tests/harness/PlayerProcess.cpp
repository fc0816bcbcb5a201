// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerProcess.h"

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Runs a program as a child process and collects what it writes. The constructor forks on a
// pseudo-terminal or on two pipes and starts a thread in Drain, which appends to fOutput and
// fErrors under fLock while the test types, signals and searches. Wait reaps the child and records
// its code in fExit, which has no lock, so Wait, Signal and the destructor belong to one thread.
extern char** environ;

namespace {

// Inherited variables named in changes are left out first, then the non-empty values are added:
// with DISPLAY given as an empty text, an inherited DISPLAY=:0 goes and nothing takes its place.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes)
{
	std::vector<std::string> environment;
	for (char** entry = environ; *entry != nullptr; entry++) {
		const std::string text = *entry;
		if (changes.count(text.substr(0, text.find('='))) == 0)
			environment.push_back(text);
	}
	for (const auto& [name, value] : changes)
		if (!value.empty())
			environment.push_back(name + "=" + value);
	return environment;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until execve
// has read them; the closing null marks the end for it.
std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
	std::vector<char*> pointers;
	for (std::string& text : texts)
		pointers.push_back(text.data());
	pointers.push_back(nullptr);
	return pointers;
}

} // namespace

CPlayerProcess::CPlayerProcess(const Setup& setup)
{
	std::vector<std::string> arguments = setup.arguments;
	std::vector<std::string> environment = environment_with(setup.environment);
	// Everything the child needs is made before the fork: it only calls exec.
	std::vector<char*> argv = pointers_to(arguments);
	std::vector<char*> envp = pointers_to(environment);

	if (setup.terminal) {
		struct winsize size
		{
		};
		size.ws_col = setup.columns;
		size.ws_row = setup.rows;
		fPid = forkpty(&fMaster, nullptr, nullptr, &size);
	} else {
		int output[2], errors[2];
		if (pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			// The copies dup2 makes stay open across execve, while the pipe ends themselves close
			// there.
			dup2(output[1], STDOUT_FILENO);
			dup2(errors[1], STDERR_FILENO);
			const int nothing = open("/dev/null", O_RDONLY);
			dup2(nothing, STDIN_FILENO);
			if (setup.ownProcessGroup)
				setpgid(0, 0);
		}
		// A pipe reports its end only when no write end is left open, so the parent gives up its
		// own or Drain would never finish.
		close(output[1]);
		close(errors[1]);
		fOutputPipe = output[0];
		fErrorPipe = errors[0];
	}
	if (fPid == 0) {
		// Only the child gets here. If execve fails it ends with 127, which Wait returns although
		// Started() is true.
		execve(argv[0], argv.data(), envp.data());
		_exit(127);
	}
	if (fPid > 0)
		fReader = std::thread(&CPlayerProcess::Drain, this);
}

CPlayerProcess::~CPlayerProcess()
{
	if (fPid > 0 && !fExit) {
		kill(fPid, SIGKILL);
		Wait(10000000);
	}
	if (fReader.joinable())
		fReader.join();
	for (int fd : {fMaster, fOutputPipe, fErrorPipe})
		if (fd >= 0)
			close(fd);
}

// Reads everything the child writes, so it never blocks on a full terminal or pipe.
void CPlayerProcess::Drain()
{
	// Entry 0 feeds fOutput and entry 1 fErrors. On a terminal fErrorPipe stays -1, an entry poll
	// passes over, as it does one set to -1 below when its stream ends.
	struct pollfd watched[2] = {{fMaster >= 0 ? fMaster : fOutputPipe, POLLIN, 0},
	                            {fErrorPipe, POLLIN, 0}};
	int open = fErrorPipe >= 0 ? 2 : 1;
	while (open > 0) {
		if (poll(watched, 2, -1) < 0 && errno != EINTR)
			return;
		for (int i = 0; i < 2; i++) {
			if (watched[i].fd < 0 || watched[i].revents == 0)
				continue;
			char buffer[4096];
			const ssize_t got = read(watched[i].fd, buffer, sizeof(buffer));
			if (got <= 0) {
				// A terminal's master reads EIO once the last slave is closed.
				watched[i].fd = -1;
				open--;
				continue;
			}
			std::lock_guard<std::mutex> lock(fLock);
			(i == 0 ? fOutput : fErrors).append(buffer, size_t(got));
		}
	}
}

std::optional<int> CPlayerProcess::Wait(bigtime_t timeout)
{
	if (fExit || fPid <= 0)
		return fExit;
	int status;
	if (!wait_for([&] { return waitpid(fPid, &status, WNOHANG) == fPid; }, timeout, 5000))
		return std::nullopt;
	// Kept because a reaped child cannot be waited for twice. A child ended by SIGKILL, signal 9,
	// gives 128 + 9 = 137.
	fExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	// The reader ends after the last byte, so Output() and Errors() are complete once a code is
	// returned.
	if (fReader.joinable())
		fReader.join();
	return fExit;
}

void CPlayerProcess::Signal(int signal)
{
	// After the child is reaped the system may give its pid to another process, which must not get
	// the signal.
	if (fPid > 0 && !fExit)
		kill(fPid, signal);
}

void CPlayerProcess::Type(const std::string& keys)
{
	if (fMaster >= 0)
		(void)!write(fMaster, keys.data(), keys.size());
}

void CPlayerProcess::ResizeTerminal(uint16 columns, uint16 rows)
{
	struct winsize size
	{
	};
	size.ws_col = columns;
	size.ws_row = rows;
	if (fMaster >= 0)
		ioctl(fMaster, TIOCSWINSZ, &size);
}

bool CPlayerProcess::WaitForOutput(const std::string& text, bigtime_t timeout, size_t from)
{
	return wait_for(
	    [&] {
		    std::lock_guard<std::mutex> lock(fLock);
		    // The size check makes an empty text wait for a byte past from; find alone would match
		    // it at once.
		    return fOutput.size() > from && fOutput.find(text, from) != std::string::npos;
	    },
	    timeout);
}

std::string CPlayerProcess::Output()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOutput;
}

std::string CPlayerProcess::Errors()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fErrors;
}

tcflag_t CPlayerProcess::TerminalLocalModes() const
{
	// Zeroed, so that without a terminal, where tcgetattr fails, the answer is 0.
	struct termios modes
	{
	};
	tcgetattr(fMaster, &modes);
	return modes.c_lflag;
}

std::map<std::string, std::string> headless_environment(const CTemporaryFolder& folder)
{
	return {{"XDG_CONFIG_HOME", folder.ConfigHome()},
	        {"XDG_RUNTIME_DIR", folder.RuntimeDir()},
	        {"GLOWBAR_DISPLAY", "none"},
	        {"DISPLAY", ""},
	        {"WAYLAND_DISPLAY", ""},
	        {"SDL_AUDIODRIVER", ""}};
}
