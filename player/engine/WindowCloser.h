// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Messenger.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Ends the run's windows that the player did not make: the add-on's preferences windows, as
// their Cancel would, and its alerts (the About box, a device error), as if dismissed. Once
// started, its thread keeps asking every such window to quit until Stop, so that one opened
// meanwhile (an alert from a preferences window's OK) goes as well.
class CWindowCloser
{
public:
	~CWindowCloser();

	// Makes a window of the player's own, which it closes itself, and keeps it from being asked:
	// no round of asking runs while it is made, before its messenger is known.
	template <typename Make> BMessenger Keep(Make make)
	{
		std::lock_guard round(fRoundLock);
		const BMessenger window = make();
		std::lock_guard lock(fLock);
		fKept.push_back(window);
		return window;
	}
	// From any thread: asks the windows there are now to quit before it returns, and starts
	// the thread that asks those that come later. Again it only waits for that first round.
	void Start();
	void Stop();
	// The titles of the windows it closed, in the order it found them.
	std::vector<std::string> Closed();

private:
	void Run();
	// One round of asking, under fRoundLock.
	void AskWindows();

	std::mutex fRoundLock; // held for a round and while starting
	std::mutex fLock;
	std::condition_variable fWake;
	std::vector<BMessenger> fKept;    // guarded by fLock
	std::vector<BMessenger> fAsked;   // guarded by fLock
	std::vector<std::string> fClosed; // guarded by fLock
	bool fStarted = false;            // guarded by fLock
	bool fStopping = false;           // guarded by fLock
	std::thread fThread;
};
