// SPDX-License-Identifier: GPL-2.0-or-later

#include <Autolock.h>
#include <Locker.h>
#include <OS.h>

#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// What another thread sees when it tries the lock with the given timeout.
status_t try_from_other_thread(BLocker& locker, bigtime_t timeout, bool* sawLocked = nullptr)
{
	status_t result = B_ERROR;
	std::thread other([&] {
		if (sawLocked != nullptr)
			*sawLocked = locker.IsLocked();
		result = locker.LockWithTimeout(timeout);
		if (result == B_OK)
			locker.Unlock();
	});
	other.join();
	return result;
}

// Whether the process's thread `task` sleeps in the kernel: the state in its stat file, after
// the parenthesized name, is S.
bool is_asleep(pid_t task)
{
	std::ifstream stat("/proc/self/task/" + std::to_string(task) + "/stat");
	const std::string line(std::istreambuf_iterator<char>(stat), {});
	const size_t nameEnd = line.rfind(')');
	return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}

} // namespace

TEST(LockerTest, HolderMayLockAgainAndMustUnlockAsOften)
{
	BLocker locker("recursive");
	EXPECT_STREQ(locker.Name(), "recursive");
	EXPECT_FALSE(locker.IsLocked());

	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 2);
	EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));

	bool sawLocked = true;
	EXPECT_EQ(try_from_other_thread(locker, 0, &sawLocked), B_WOULD_BLOCK);
	EXPECT_FALSE(sawLocked); // IsLocked answers for the calling thread

	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	bigtime_t start = system_time();
	EXPECT_EQ(try_from_other_thread(locker, 50000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 50000);

	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(try_from_other_thread(locker, 0), B_OK);
}

TEST(LockerTest, UnlockByAThreadThatDoesNotHoldItIsIgnored)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	std::thread other([&] { locker.Unlock(); });
	other.join();
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(try_from_other_thread(locker, 0), B_WOULD_BLOCK);
	locker.Unlock();
}

TEST(LockerTest, AWaiterGetsTheLockWhenItIsReleased)
{
	BLocker locker;
	ASSERT_TRUE(locker.Lock());
	std::atomic<bool> got{false};
	std::atomic<pid_t> waiterTask{0};
	std::thread waiter([&] {
		waiterTask = gettid();
		if (locker.Lock()) {
			got = true;
			locker.Unlock();
		}
	});
	// Asleep in Lock: the waiter has nothing else to wait for.
	ASSERT_TRUE(wait_for([&] { return waiterTask != 0 && is_asleep(waiterTask); }));
	EXPECT_FALSE(got);
	locker.Unlock();
	waiter.join();
	EXPECT_TRUE(got);
}

TEST(LockerTest, ProtectsSharedStateAcrossThreads)
{
	BLocker locker;
	int counter = 0; // guarded by locker
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&] {
			for (int round = 0; round < 2000; round++) {
				BAutolock outer(locker);
				BAutolock inner(&locker);
				if (outer.IsLocked() && inner.IsLocked())
					counter++;
			}
		});
	}
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(counter, 8000);
	EXPECT_FALSE(locker.IsLocked());
}
