// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Sends a message to a target at a steady interval, from a thread of its own, for a window that
// polls something. At most one message is on its way at a time: the target calls Handled() when
// it has taken one, so a busy window never finds its queue filled with ticks and the user's
// input turned away. Sending never waits; it stops once the target is gone.
class CMessageTicker
{
public:
	CMessageTicker(const BMessenger& target, uint32 what, bigtime_t interval);
	// Stops the thread and waits for it.
	~CMessageTicker();
	CMessageTicker(const CMessageTicker&) = delete;
	CMessageTicker& operator=(const CMessageTicker&) = delete;

	void Handled() { fPending = false; }

private:
	void Run();

	BMessenger fTarget;
	uint32 fWhat;
	bigtime_t fInterval;
	std::atomic<bool> fPending = false;
	std::mutex fLock;
	std::condition_variable fWake;
	bool fQuit = false; // guarded by fLock
	std::thread fThread;
};
