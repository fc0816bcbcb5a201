// SPDX-License-Identifier: GPL-2.0-or-later

#include <OS.h>

#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> sSignals{0};

void count_signal(int)
{
	sSignals++;
}

} // namespace

TEST(TimeTest, SnoozeSleepsAtLeastTheTimeAsked)
{
	bigtime_t start = system_time();
	ASSERT_EQ(snooze(30000), B_OK);
	bigtime_t elapsed = system_time() - start;
	EXPECT_GE(elapsed, 30000);
	EXPECT_EQ(snooze(0), B_OK);
	EXPECT_EQ(snooze(-5), B_OK);
}

TEST(TimeTest, SnoozeResumesAfterASignal)
{
	struct sigaction action = {};
	action.sa_handler = count_signal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0; // no SA_RESTART: the sleep really is interrupted
	struct sigaction previous;
	ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

	std::atomic<bool> sleeping{false};
	std::atomic<bigtime_t> elapsed{0};
	std::thread sleeper([&] {
		sleeping = true;
		bigtime_t start = system_time();
		snooze(300000);
		elapsed = system_time() - start;
	});
	ASSERT_TRUE(wait_for([&] { return sleeping.load(); }));
	int sent = 0;
	while (elapsed == 0 && sent < 20) {
		pthread_kill(sleeper.native_handle(), SIGUSR1);
		sent++;
		snooze(5000);
	}
	sleeper.join();
	sigaction(SIGUSR1, &previous, nullptr);

	EXPECT_GT(sSignals, 0);
	EXPECT_GE(elapsed, 300000);
}

TEST(TimeTest, SystemTimeIsMonotonicMicroseconds)
{
	bigtime_t first = system_time();
	bigtime_t second = system_time();
	EXPECT_GT(first, 0);
	EXPECT_GE(second, first);
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	bigtime_t reference = bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
	EXPECT_LE(second, reference);
	EXPECT_LT(reference - second, 1000000);
}
