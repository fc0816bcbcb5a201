// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/LooperLock.h"

#include "private/Timeout.h"

namespace BPrivate {

status_t CLooperLock::Lock(bigtime_t timeout)
{
	std::thread::id self = std::this_thread::get_id();
	std::unique_lock<std::mutex> lock(fMutex);
	if (!fDead && fCount > 0 && fOwner == self) {
		fCount++;
		return B_OK;
	}
	bool free =
	    wait_with_timeout(fReleased, lock, timeout, [this] { return fDead || fCount == 0; });
	if (fDead)
		return B_BAD_VALUE;
	if (!free)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void CLooperLock::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fCount == 0 || fOwner != std::this_thread::get_id())
		return;
	if (--fCount == 0) {
		fOwner = std::thread::id();
		fReleased.notify_one();
	}
}

bool CLooperLock::IsLockedByCaller() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount > 0 && fOwner == std::this_thread::get_id();
}

int32 CLooperLock::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

void CLooperLock::Kill()
{
	std::lock_guard<std::mutex> guard(fMutex);
	fDead = true;
	fCount = 0;
	fOwner = std::thread::id();
	fReleased.notify_all();
}

} // namespace BPrivate
