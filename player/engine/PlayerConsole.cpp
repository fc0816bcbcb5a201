// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerConsole.h"

#include <player/engine/StatusText.h>
#include <player/engine/TerminalMode.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <OS.h>
#include <WriteFully.h>
#include <mtxorb/TerminalPicture.h>

#include <cerrno>

namespace {

// Redraws twenty times a second: smooth enough for bars the LCD itself shows at 13-23 frames
// a second.
constexpr int kRedrawMilliseconds = 50;

constexpr const char* kNeedsDisplay =
    "the preferences window needs a display (run the player under X11 or Wayland)";
constexpr const char* kNoNextTrack =
    "no next track: the player shows what the followed source plays";
constexpr bigtime_t kNoticeTime = 4000000;

} // namespace

CPlayerConsole::CPlayerConsole(IPlayerControls& controls, const CPlayerState& state,
                               std::function<std::string(int32 width)> picture, bool interactive)
    : fControls(controls), fState(state), fPicture(std::move(picture)), fInteractive(interactive)
{
}

CPlayerConsole::~CPlayerConsole()
{
	Stop();
}

status_t CPlayerConsole::Start()
{
	fWakeFd = eventfd(0, EFD_CLOEXEC);
	if (fWakeFd < 0)
		return B_ERROR;
	if (fInteractive)
		fTerminal = std::make_unique<CTerminalMode>(STDIN_FILENO, STDOUT_FILENO);
	fThread = std::thread(&CPlayerConsole::Run, this);
	return B_OK;
}

void CPlayerConsole::Stop()
{
	if (fThread.joinable()) {
		fStopping = true;
		Redraw();
		fThread.join();
		if (fInteractive)
			Draw();
	}
	fTerminal.reset();
	if (fWakeFd >= 0)
		close(fWakeFd);
	fWakeFd = -1;
}

void CPlayerConsole::Redraw()
{
	const uint64 one = 1;
	(void)!write(fWakeFd, &one, sizeof(one));
}

void CPlayerConsole::Run()
{
	while (true) {
		struct pollfd watched[2] = {{fWakeFd, POLLIN, 0},
		                            {fInteractive ? STDIN_FILENO : -1, POLLIN, 0}};
		if (fInteractive)
			Draw();
		const int ready = poll(watched, 2, fInteractive ? kRedrawMilliseconds : -1);
		if (ready < 0 && errno != EINTR)
			return;
		if (watched[0].revents & POLLIN) {
			uint64 count;
			(void)!read(fWakeFd, &count, sizeof(count));
			if (fStopping)
				return;
		}
		if (watched[1].revents & POLLIN) {
			char keys[16];
			const ssize_t count = read(STDIN_FILENO, keys, sizeof(keys));
			for (ssize_t i = 0; i < count; i++) {
				const char* notice = NULL;
				if (keys[i] == 'p' && !fControls.CanShowPrefs())
					notice = kNeedsDisplay;
				else if (keys[i] == 'n' && !fControls.HasNext())
					notice = kNoNextTrack;
				if (notice != NULL) {
					fNotice = notice;
					fNoticeEnd = system_time() + kNoticeTime;
				} else
					handle_player_key(fControls, keys[i]);
			}
			if (count == 0)
				fInteractive = false; // the terminal went away
		} else if (watched[1].revents & (POLLHUP | POLLERR))
			fInteractive = false;
	}
}

void CPlayerConsole::Draw()
{
	const int32 width = terminal_width(STDOUT_FILENO);
	// The first draw clears the screen: fDrawnWidth starts at 0, no terminal is that narrow.
	const bool restoreCursor = width == fDrawnWidth;
	std::string screen;
	if (restoreCursor) {
		// Back to where the last draw or whatever came since (an alert's text on standard
		// error) left the cursor, so the shell's prompt comes after all of it.
		screen = "\0337\033[H";
	} else {
		// Lines drawn for another width would wrap or leave their ends behind.
		screen = "\033[2J\033[H";
		fDrawnWidth = width;
	}
	screen += fPicture(width);
	std::string status = render_status(fState.Get(), width, fControls.CanShowPrefs());
	if (!fNotice.empty() && system_time() < fNoticeEnd)
		status += fit_to_width(fNotice, width) + "\n";
	else
		status += "\n";
	// Each line cleared to its end, so a shorter title leaves nothing behind.
	size_t start = 0;
	for (size_t end; (end = status.find('\n', start)) != std::string::npos; start = end + 1)
		screen += status.substr(start, end - start) + "\033[K\n";
	if (restoreCursor)
		screen += "\0338";
	// Nowhere better to say that the terminal took no more.
	(void)write_fully(STDOUT_FILENO, screen.data(), screen.size());
}
