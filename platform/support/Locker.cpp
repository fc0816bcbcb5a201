// SPDX-License-Identifier: GPL-2.0-or-later

#include <Locker.h>

#include <OS.h>

#include <chrono>
#include <cstring>

namespace {

// Timeouts this long mean no timeout; it keeps the clock arithmetic from overflowing.
constexpr bigtime_t kForever = bigtime_t(1) << 52;

} // namespace

BLocker::BLocker() : BLocker("some BLocker") {}

BLocker::BLocker(const char* name)
{
	std::strncpy(fName, name != nullptr ? name : "", sizeof(fName) - 1);
	fName[sizeof(fName) - 1] = '\0';
}

BLocker::BLocker(const char* name, bool) : BLocker(name) {}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> lock(fMutex);
	if (fOwner.load(std::memory_order_relaxed) == self) {
		fCount++;
		return B_OK;
	}
	auto free = [this] { return fOwner.load(std::memory_order_relaxed) < 0; };
	if (!free()) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		if (timeout >= kForever)
			fReleased.wait(lock, free);
		else if (!fReleased.wait_for(lock, std::chrono::microseconds(timeout), free))
			return B_TIMED_OUT;
	}
	fOwner.store(self, std::memory_order_relaxed);
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	thread_id self = find_thread(nullptr);
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner.load(std::memory_order_relaxed) != self)
		return;
	if (--fCount == 0) {
		fOwner.store(-1, std::memory_order_relaxed);
		fReleased.notify_one();
	}
}

bool BLocker::IsLocked() const
{
	// Only the calling thread can make its own id the owner, so a relaxed read is exact for it.
	return fOwner.load(std::memory_order_relaxed) == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const
{
	return fOwner.load(std::memory_order_relaxed);
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}
