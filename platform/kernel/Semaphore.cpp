// SPDX-License-Identifier: GPL-2.0-or-later
// Counting semaphores by id. Waiters are served in arrival order, so a waiter asking for a large
// count is not starved by a stream of small ones. Deleting a semaphore wakes every waiter with
// B_BAD_SEM_ID; ids are never reused, so a stale id can only fail.

#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct Semaphore
{
	std::mutex lock;
	std::condition_variable changed; // count, queue or deletion changed; used with lock
	int32 count = 0;                 // guarded by lock
	int64 pending = 0;               // counts asked for by blocked waiters; guarded by lock
	std::deque<uint64> queue;        // tickets of blocked waiters, oldest first; guarded by lock
	uint64 nextTicket = 0;           // guarded by lock
	bool deleted = false;            // guarded by lock
	std::string name;
};

class SemaphoreTable
{
public:
	sem_id Add(std::shared_ptr<Semaphore> semaphore)
	{
		std::lock_guard<std::mutex> guard(fLock);
		sem_id id = fNextId++;
		fSemaphores.emplace(id, std::move(semaphore));
		return id;
	}

	std::shared_ptr<Semaphore> Find(sem_id id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto it = fSemaphores.find(id);
		return it == fSemaphores.end() ? nullptr : it->second;
	}

	std::shared_ptr<Semaphore> Remove(sem_id id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto it = fSemaphores.find(id);
		if (it == fSemaphores.end())
			return nullptr;
		auto semaphore = std::move(it->second);
		fSemaphores.erase(it);
		return semaphore;
	}

private:
	std::mutex fLock;
	std::map<sem_id, std::shared_ptr<Semaphore>> fSemaphores; // guarded by fLock
	sem_id fNextId = 1;                                       // guarded by fLock
};

// Never destroyed: threads may still use semaphores while static destructors run.
SemaphoreTable& table()
{
	static SemaphoreTable* sTable = new SemaphoreTable;
	return *sTable;
}

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the clock of system_time()

// Timeouts this far away are treated as no timeout at all; it also keeps the deadline
// arithmetic from overflowing.
constexpr bigtime_t kForever = bigtime_t(1) << 52;

} // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	semaphore->name = name != nullptr ? name : "";
	return table().Add(std::move(semaphore));
}

status_t delete_sem(sem_id sem)
{
	auto semaphore = table().Remove(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	semaphore->deleted = true;
	semaphore->changed.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id sem)
{
	return acquire_sem_etc(sem, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout)
{
	auto semaphore = table().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	if (count < 1)
		return B_BAD_VALUE;

	bool timed = (flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) != 0;
	bigtime_t deadline = B_INFINITE_TIMEOUT;
	if ((flags & B_ABSOLUTE_TIMEOUT) != 0)
		deadline = timeout;
	else if (timed && timeout < kForever)
		deadline = system_time() + std::max<bigtime_t>(timeout, 0);
	if (deadline >= kForever)
		timed = false;

	std::unique_lock<std::mutex> lock(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (semaphore->queue.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		return B_OK;
	}
	if (timed && (flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0)
		return B_WOULD_BLOCK;

	uint64 ticket = semaphore->nextTicket++;
	semaphore->queue.push_back(ticket);
	semaphore->pending += count;
	auto ready = [&] {
		return semaphore->deleted ||
		       (semaphore->queue.front() == ticket && semaphore->count >= count);
	};
	bool gotIt;
	if (timed) {
		auto until = Clock::time_point(std::chrono::microseconds(deadline));
		gotIt = semaphore->changed.wait_until(lock, until, ready);
	} else {
		semaphore->changed.wait(lock, ready);
		gotIt = true;
	}
	if (semaphore->deleted)
		return B_BAD_SEM_ID;

	semaphore->queue.erase(std::find(semaphore->queue.begin(), semaphore->queue.end(), ticket));
	semaphore->pending -= count;
	if (gotIt)
		semaphore->count -= count;
	// The next waiter in line may be satisfied now, or may have become the head of the queue.
	semaphore->changed.notify_all();
	return gotIt ? B_OK : B_TIMED_OUT;
}

status_t release_sem(sem_id sem)
{
	return release_sem_etc(sem, 1, 0);
}

status_t release_sem_etc(sem_id sem, int32 count, uint32 /*flags*/)
{
	if (count < 1)
		return B_BAD_VALUE;
	auto semaphore = table().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (semaphore->count > INT32_MAX - count)
		return B_BAD_VALUE;
	semaphore->count += count;
	semaphore->changed.notify_all();
	return B_OK;
}

status_t get_sem_count(sem_id sem, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	auto semaphore = table().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->lock);
	// As on the original platform, a negative count tells how much blocked waiters still need.
	int64 available = int64(semaphore->count) - semaphore->pending;
	*count = int32(std::max<int64>(available, INT32_MIN));
	return B_OK;
}
