// SPDX-License-Identifier: GPL-2.0-or-later

#include <OS.h>

#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int32 count_of(sem_id sem)
{
	int32 count = 0;
	return get_sem_count(sem, &count) == B_OK ? count : INT32_MIN;
}

} // namespace

TEST(SemaphoreTest, AcquireWaitsForARelease)
{
	sem_id sem = create_sem(0, "gate");
	ASSERT_GT(sem, 0);
	std::atomic<status_t> result{1};
	std::thread waiter([&] { result = acquire_sem(sem); });

	// A blocked waiter shows as a negative count.
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -1; }));
	EXPECT_EQ(result, 1);
	ASSERT_EQ(release_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(result, B_OK);
	EXPECT_EQ(count_of(sem), 0);
	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(SemaphoreTest, DeletingWakesABlockedWaiterWithBadSemId)
{
	sem_id sem = create_sem(0, "doomed");
	std::atomic<status_t> result{1};
	std::thread waiter([&] { result = acquire_sem(sem); });
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -1; }));
	ASSERT_EQ(delete_sem(sem), B_OK);
	waiter.join();
	EXPECT_EQ(result, B_BAD_SEM_ID);
}

TEST(SemaphoreTest, DeletedAndUnknownIdsFailAtOnce)
{
	sem_id deleted = create_sem(1, "deleted");
	ASSERT_EQ(delete_sem(deleted), B_OK);
	for (sem_id sem : {deleted, sem_id(-1), sem_id(0), sem_id(INT32_MAX)}) {
		SCOPED_TRACE(sem);
		int32 count;
		EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
		EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000000), B_BAD_SEM_ID);
		EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
		EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
		EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
	}
	// Ids are not reused, so a stale id never reaches a newer semaphore.
	sem_id fresh = create_sem(0, "fresh");
	EXPECT_NE(fresh, deleted);
	delete_sem(fresh);
}

TEST(SemaphoreTest, TimeoutsGiveWouldBlockOrTimedOut)
{
	sem_id sem = create_sem(0, "timeouts");
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);

	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 50000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 50000);

	start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 50000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 50000);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1000), B_TIMED_OUT);

	// A timed-out waiter takes nothing and leaves no trace in the count.
	EXPECT_EQ(count_of(sem), 0);
	ASSERT_EQ(release_sem_etc(sem, 2, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 2, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	delete_sem(sem);
}

TEST(SemaphoreTest, WaitersAreServedInArrivalOrder)
{
	sem_id sem = create_sem(1, "queue");
	std::vector<int> order;
	std::mutex orderLock;
	auto take = [&](int who, int32 count) {
		if (acquire_sem_etc(sem, count, 0, 0) == B_OK) {
			std::lock_guard<std::mutex> guard(orderLock);
			order.push_back(who);
		}
	};
	// The big request comes first and must not be overtaken by the small one behind it.
	std::thread big(take, 1, 2);
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -1; }));
	std::thread small(take, 2, 1);
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -2; }));

	ASSERT_EQ(release_sem(sem), B_OK);
	big.join();
	ASSERT_EQ(release_sem(sem), B_OK);
	small.join();
	EXPECT_EQ(order, (std::vector<int>{1, 2}));
	delete_sem(sem);
}

TEST(SemaphoreTest, ATimedOutWaiterNoLongerHoldsUpThoseBehindIt)
{
	sem_id sem = create_sem(0, "impatient");
	std::atomic<status_t> bigResult{1};
	std::atomic<status_t> smallResult{1};
	std::thread big([&] { bigResult = acquire_sem_etc(sem, 5, B_RELATIVE_TIMEOUT, 100000); });
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -5; }));
	std::thread small([&] { smallResult = acquire_sem(sem); });
	ASSERT_TRUE(wait_for([&] { return count_of(sem) == -6; }));
	ASSERT_EQ(release_sem(sem), B_OK);

	big.join();
	small.join();
	EXPECT_EQ(bigResult, B_TIMED_OUT);
	EXPECT_EQ(smallResult, B_OK);
	delete_sem(sem);
}

TEST(SemaphoreTest, CountedHandOffBetweenManyThreads)
{
	sem_id sem = create_sem(0, "hand off");
	constexpr int kThreads = 4;
	constexpr int kRounds = 500;
	std::atomic<int> taken{0};
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&] {
			for (int round = 0; round < kRounds; round++) {
				if (acquire_sem(sem) == B_OK)
					taken++;
			}
		});
	}
	for (int i = 0; i < kThreads * kRounds; i++)
		ASSERT_EQ(release_sem(sem), B_OK);
	for (auto& thread : threads)
		thread.join();
	EXPECT_EQ(taken, kThreads * kRounds);
	EXPECT_EQ(count_of(sem), 0);
	delete_sem(sem);
}
