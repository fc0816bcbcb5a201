// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <functional>
#include <thread>

// The player's one signal policy. SIGINT, SIGTERM and SIGHUP (its terminal closed) end the
// run, and SIGWINCH says that the terminal's size changed. They are blocked in the thread that
// makes this object and in every thread it starts afterwards, and read by this object's own
// thread, so that a signal is seen in every state of the player: while it starts, while a
// window or an alert of its add-on waits for a click, while it plays or is paused. Make it
// before any other thread starts.
class CPlayerSignals
{
public:
	CPlayerSignals();
	// Stops the thread; the signals stay blocked.
	~CPlayerSignals();
	CPlayerSignals(const CPlayerSignals&) = delete;
	CPlayerSignals& operator=(const CPlayerSignals&) = delete;

	// stop is called in the signal thread for every ending signal, resized for every change of
	// the terminal's size; either may be called before Start returns.
	status_t Start(std::function<void(int signal)> stop, std::function<void()> resized);
	void Stop();

private:
	void Run();

	std::function<void(int)> fStopHook;
	std::function<void()> fResizedHook;
	int fSignalFd = -1;
	int fWakeFd = -1;
	std::thread fThread;
};
