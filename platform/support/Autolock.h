// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Holds a BLocker for the lifetime of a scope.

#include <Locker.h>

class BAutolock
{
public:
	explicit BAutolock(BLocker* locker)
	    : fLocker(locker), fLocked(locker != nullptr && locker->Lock())
	{
	}
	explicit BAutolock(BLocker& locker) : BAutolock(&locker) {}
	~BAutolock()
	{
		if (fLocked)
			fLocker->Unlock();
	}

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fLocked; }

private:
	BLocker* fLocker;
	bool fLocked;
};
