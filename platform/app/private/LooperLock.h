// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A looper's recursive lock, held by shared ownership so that a thread waiting for it wakes
// safely, with a failure, when the looper quits.

#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace BPrivate {

class CLooperLock
{
public:
	// B_OK; B_WOULD_BLOCK (timeout 0) or B_TIMED_OUT while another thread holds it;
	// B_BAD_VALUE once the looper has quit.
	status_t Lock(bigtime_t timeout);
	void Unlock(); // ignored unless the calling thread holds the lock
	bool IsLockedByCaller() const;
	int32 CountLocks() const;
	// The looper quits: every holding is released and every present and future Lock fails.
	void Kill();

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased; // used with fMutex
	std::thread::id fOwner;            // guarded by fMutex
	int32 fCount = 0;                  // guarded by fMutex
	bool fDead = false;                // guarded by fMutex
};

} // namespace BPrivate

namespace BPrivate {

// Holds a looper's lock while its handlers or filters change. Without a lock (no looper), or
// once the looper has quit and only the thread destroying it still reaches it, the change
// goes ahead unlocked.
class CLooperChange
{
public:
	explicit CLooperChange(CLooperLock* lock)
	    : fLock(lock != nullptr && lock->Lock(B_INFINITE_TIMEOUT) == B_OK ? lock : nullptr)
	{
	}
	~CLooperChange()
	{
		if (fLock != nullptr)
			fLock->Unlock();
	}
	CLooperChange(const CLooperChange&) = delete;
	CLooperChange& operator=(const CLooperChange&) = delete;

private:
	CLooperLock* fLock;
};

} // namespace BPrivate
