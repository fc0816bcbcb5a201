// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A recursive lock: the thread that holds it may lock it again, and must unlock it as often.

#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

class BLocker
{
public:
	BLocker();
	explicit BLocker(const char* name);
	BLocker(const char* name, bool benaphoreStyle); // the style makes no difference here
	~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	bool Lock();
	// B_OK, B_WOULD_BLOCK for a timeout of 0 when another thread holds the lock, B_TIMED_OUT.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock(); // ignored unless the calling thread holds the lock

	bool IsLocked() const; // held by the calling thread
	thread_id LockingThread() const;
	int32 CountLocks() const; // nesting depth of the holder
	const char* Name() const { return fName; }

private:
	char fName[B_OS_NAME_LENGTH];
	mutable std::mutex fMutex;
	std::condition_variable fReleased; // used with fMutex
	std::atomic<thread_id> fOwner{-1}; // written under fMutex
	int32 fCount = 0;                  // guarded by fMutex
};
