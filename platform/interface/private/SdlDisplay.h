// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The display thread: the one thread that talks to SDL. It shows each visible window's
// published image in a real window and turns the user's input into messages posted to the
// windows. It never calls into a window or a view.

#include <Rect.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace glowbar_interface {

class CDisplayServer;

class CSdlDisplay
{
public:
	// Starts the thread and waits until SDL is up or has failed.
	explicit CSdlDisplay(CDisplayServer& server);
	~CSdlDisplay();

	bool IsRunning() const { return fRunning; }
	bool ScreenFrame(BRect* frame) const;
	// Asks the thread to look at the windows again (thread-safe).
	void Wake();
	void Stop();

private:
	void Run();

	CDisplayServer& fServer;
	std::thread fThread;
	std::mutex fStartLock;
	std::condition_variable fStarted;
	bool fStartDone = false;           // guarded by fStartLock
	std::mutex fWakeLock;              // keeps SDL up while a wake-up is pushed
	std::atomic<bool> fRunning{false}; // SDL is up and the thread takes events
	std::atomic<bool> fQuit{false};
	std::atomic<uint32> fWakeEvent{0};
	BRect fScreen; // written before fRunning becomes true
};

} // namespace glowbar_interface
