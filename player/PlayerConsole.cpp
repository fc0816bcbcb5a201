#include "PlayerConsole.h"

#include "StatusText.h"
#include "TerminalMode.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Redraws twenty times a second: smooth enough for bars the LCD itself shows at 13-23 frames
// a second.
constexpr int kRedrawMilliseconds = 50;

sigset_t stop_signals()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	return signals;
}

int32 terminal_width(int fd)
{
	struct winsize size
	{
	};
	if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
		return size.ws_col;
	return 80;
}

void write_all(int fd, const std::string& text)
{
	size_t done = 0;
	while (done < text.size()) {
		const ssize_t written = write(fd, text.data() + done, text.size() - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return;
		done += size_t(written);
	}
}

} // namespace

void block_stop_signals()
{
	const sigset_t signals = stop_signals();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

CPlayerConsole::CPlayerConsole(IPlayerControls& controls, const CPlayerState& state,
                               std::function<std::string()> picture, bool interactive)
    : fControls(controls), fState(state), fPicture(std::move(picture)), fInteractive(interactive)
{
}

CPlayerConsole::~CPlayerConsole()
{
	Stop();
}

status_t CPlayerConsole::Start()
{
	const sigset_t signals = stop_signals();
	fSignalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	fWakeFd = eventfd(0, EFD_CLOEXEC);
	if (fSignalFd < 0 || fWakeFd < 0)
		return B_ERROR;
	if (fInteractive)
		fTerminal = std::make_unique<CTerminalMode>(STDIN_FILENO, STDOUT_FILENO);
	fThread = std::thread(&CPlayerConsole::Run, this);
	return B_OK;
}

void CPlayerConsole::Stop()
{
	if (fThread.joinable()) {
		const uint64 one = 1;
		(void)!write(fWakeFd, &one, sizeof(one));
		fThread.join();
		if (fInteractive)
			Draw();
	}
	fTerminal.reset();
	for (int* fd : {&fSignalFd, &fWakeFd}) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}

void CPlayerConsole::Run()
{
	while (true) {
		struct pollfd watched[3] = {{fWakeFd, POLLIN, 0},
		                            {fSignalFd, POLLIN, 0},
		                            {fInteractive ? STDIN_FILENO : -1, POLLIN, 0}};
		if (fInteractive)
			Draw();
		const int ready = poll(watched, 3, fInteractive ? kRedrawMilliseconds : -1);
		if (ready < 0 && errno != EINTR)
			return;
		if (watched[0].revents != 0)
			return;
		if (watched[1].revents & POLLIN) {
			struct signalfd_siginfo signal;
			if (read(fSignalFd, &signal, sizeof(signal)) == ssize_t(sizeof(signal))) {
				fSignalled = true;
				fControls.Quit();
			}
		}
		if (watched[2].revents & POLLIN) {
			char keys[16];
			const ssize_t count = read(STDIN_FILENO, keys, sizeof(keys));
			for (ssize_t i = 0; i < count; i++)
				handle_player_key(fControls, keys[i]);
			if (count == 0)
				fInteractive = false; // the terminal went away
		} else if (watched[2].revents & (POLLHUP | POLLERR))
			fInteractive = false;
	}
}

void CPlayerConsole::Draw()
{
	std::string screen = fFirstDraw ? "\033[2J\033[H" : "\033[H";
	fFirstDraw = false;
	screen += fPicture();
	const std::string status =
	    render_status(fState.Get(), terminal_width(STDOUT_FILENO), fControls.CanShowPrefs());
	// Each line cleared to its end, so a shorter title leaves nothing behind.
	size_t start = 0;
	for (size_t end; (end = status.find('\n', start)) != std::string::npos; start = end + 1)
		screen += status.substr(start, end - start) + "\033[K\n";
	write_all(STDOUT_FILENO, screen);
}
