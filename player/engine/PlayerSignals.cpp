// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerSignals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Signals become ordinary reads here: the constructor blocks a fixed set, Start opens a signalfd
// for that same set plus an eventfd, and Run polls both in its own thread and calls the hooks.
// Stop writes to the eventfd to end that thread. A signal left unblocked would take its usual
// action instead of reaching the signalfd.
sigset_t player_signals()
{
	sigset_t signals;
	sigemptyset(&signals);
	for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
		sigaddset(&signals, signal);
	return signals;
}

} // namespace

CPlayerSignals::CPlayerSignals()
{
	const sigset_t signals = player_signals();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

CPlayerSignals::~CPlayerSignals()
{
	Stop();
}

status_t CPlayerSignals::Start(std::function<void(int)> stop, std::function<void()> resized)
{
	fStopHook = std::move(stop);
	fResizedHook = std::move(resized);
	const sigset_t signals = player_signals();
	fSignalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	fWakeFd = eventfd(0, EFD_CLOEXEC);
	if (fSignalFd < 0 || fWakeFd < 0) {
		Stop();
		return B_ERROR;
	}
	fThread = std::thread(&CPlayerSignals::Run, this);
	return B_OK;
}

void CPlayerSignals::Stop()
{
	if (fThread.joinable()) {
		const uint64 one = 1;
		(void)!write(fWakeFd, &one, sizeof(one));
		// Run uses both descriptors until it returns, so they are closed only after the join. A
		// hook must not call Stop: the thread would join itself.
		fThread.join();
	}
	for (int* fd : {&fSignalFd, &fWakeFd}) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}

void CPlayerSignals::Run()
{
	while (true) {
		// Built anew each round with revents at zero: after EINTR both tests below see zero and
		// lead back to poll.
		struct pollfd watched[2] = {{fWakeFd, POLLIN, 0}, {fSignalFd, POLLIN, 0}};
		if (poll(watched, 2, -1) < 0 && errno != EINTR)
			return;
		if (watched[0].revents != 0)
			return;
		struct signalfd_siginfo signal;
		if (!(watched[1].revents & POLLIN) ||
		    read(fSignalFd, &signal, sizeof(signal)) != ssize_t(sizeof(signal)))
			continue;
		if (signal.ssi_signo == SIGWINCH) {
			if (fResizedHook)
				fResizedHook();
			continue;
		}
		if (fStopHook)
			fStopHook(int(signal.ssi_signo));
	}
}
