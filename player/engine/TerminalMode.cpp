// SPDX-License-Identifier: GPL-2.0-or-later

#include "TerminalMode.h"

#include <cerrno>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace {

constexpr char kHideCursor[] = "\033[?25l";
constexpr char kShowCursor[] = "\033[?25h";

// Every signal whose default action ends the program and that a handler can catch, but the
// three the player ends on cleanly (SIGINT, SIGTERM, SIGHUP: its signal thread reads them).
constexpr int kFatalSignals[] = {SIGABRT, SIGALRM, SIGBUS,    SIGFPE,  SIGILL,    SIGPIPE, SIGPOLL,
                                 SIGPROF, SIGPWR,  SIGQUIT,   SIGSEGV, SIGSTKFLT, SIGSYS,  SIGTRAP,
                                 SIGUSR1, SIGUSR2, SIGVTALRM, SIGXCPU, SIGXFSZ};

// What the handlers put back, set before they are installed and kept until they are removed.
int sInput = -1;
int sOutput = -1;
struct termios sSaved;
struct termios sKeys;
struct sigaction sFormerFatal[std::size(kFatalSignals)];
struct sigaction sFormerStop;

// Only async-signal-safe calls from here on: the handlers use them.
void write_text(int fd, const char* text, size_t length)
{
	while (length > 0) {
		const ssize_t done = write(fd, text, length);
		if (done <= 0)
			return;
		text += done;
		length -= size_t(done);
	}
}

void give_back()
{
	write_text(sOutput, kShowCursor, sizeof(kShowCursor) - 1);
	tcsetattr(sInput, TCSANOW, &sSaved);
}

void take_over()
{
	tcsetattr(sInput, TCSANOW, &sKeys);
	write_text(sOutput, kHideCursor, sizeof(kHideCursor) - 1);
}

// Installed with SA_RESETHAND and SA_NODEFER: raising the signal again ends the program with it,
// as if no handler had been there.
void die_with_terminal_back(int signal)
{
	give_back();
	raise(signal);
}

// Ctrl-Z: stops as SIGTSTP would, with the terminal as the shell wants it meanwhile.
void stop_with_terminal_back(int)
{
	const int saved = errno;
	give_back();
	raise(SIGSTOP);
	take_over();
	errno = saved;
}

} // namespace

CTerminalMode::CTerminalMode(int input, int output) : fInput(input), fOutput(output)
{
	if (tcgetattr(fInput, &fSaved) != 0)
		return;
	sInput = fInput;
	sOutput = fOutput;
	sSaved = fSaved;
	sKeys = fSaved;
	sKeys.c_lflag &= ~tcflag_t(ICANON | ECHO);
	sKeys.c_cc[VMIN] = 1;
	sKeys.c_cc[VTIME] = 0;
	// The handlers first: from the moment the modes change, every way out puts them back.
	struct sigaction fatal = {};
	fatal.sa_handler = die_with_terminal_back;
	fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
	sigfillset(&fatal.sa_mask);
	for (size_t i = 0; i < std::size(kFatalSignals); i++)
		sigaction(kFatalSignals[i], &fatal, &sFormerFatal[i]);
	struct sigaction stop = {};
	stop.sa_handler = stop_with_terminal_back;
	stop.sa_flags = SA_RESTART;
	sigaction(SIGTSTP, &stop, &sFormerStop);
	fChanged = tcsetattr(fInput, TCSANOW, &sKeys) == 0;
	if (!fChanged)
		RemoveHandlers();
	write_text(fOutput, kHideCursor, sizeof(kHideCursor) - 1);
}

CTerminalMode::~CTerminalMode()
{
	write_text(fOutput, kShowCursor, sizeof(kShowCursor) - 1);
	if (fChanged) {
		tcsetattr(fInput, TCSANOW, &fSaved);
		RemoveHandlers();
	}
}

void CTerminalMode::RemoveHandlers()
{
	for (size_t i = 0; i < std::size(kFatalSignals); i++)
		sigaction(kFatalSignals[i], &sFormerFatal[i], nullptr);
	sigaction(SIGTSTP, &sFormerStop, nullptr);
}
