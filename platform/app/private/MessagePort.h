// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The queue of a looper, or of a synchronous sender waiting for its reply: messages in order,
// at most a capacity of them. Senders hold it by shared ownership, so a queue closed and
// released by its looper stays safe for senders still waiting on it.

#include <Message.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace BPrivate {

class CMessagePort
{
public:
	explicit CMessagePort(int32 capacity);

	// B_OK; B_WOULD_BLOCK (timeout 0) or B_TIMED_OUT when the queue stays full; B_BAD_PORT_ID
	// once closed, also when it closes while the sender waits.
	status_t Push(std::unique_ptr<BMessage>& message, bigtime_t timeout); // takes it on B_OK
	// B_OK with the oldest message; B_TIMED_OUT, or B_BAD_PORT_ID once closed.
	status_t Pop(bigtime_t timeout, std::unique_ptr<BMessage>* message);
	// Refuses further messages and wakes every waiter. Returns what was still queued, for the
	// caller to delete outside the queue's lock (deleting may answer waiting senders).
	std::deque<std::unique_ptr<BMessage>> Close();

	// The thread that reads the queue; a synchronous send from it could never be answered.
	void SetReader(std::thread::id reader);
	bool IsReader(std::thread::id thread) const;

private:
	const size_t fCapacity;
	mutable std::mutex fMutex;
	std::condition_variable fChanged;             // used with fMutex
	std::deque<std::unique_ptr<BMessage>> fQueue; // guarded by fMutex
	bool fClosed = false;                         // guarded by fMutex
	std::thread::id fReader;                      // guarded by fMutex
};

} // namespace BPrivate
