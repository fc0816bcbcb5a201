// SPDX-License-Identifier: GPL-2.0-or-later

#include <OS.h>

#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Probe
{
	std::atomic<bool> ran{false};
	std::atomic<thread_id> seenId{0};
	std::atomic<bool> release{true};
	status_t exitValue = 7;
};

int32 probe_thread(void* data)
{
	auto* probe = static_cast<Probe*>(data);
	probe->seenId = find_thread(nullptr);
	probe->ran = true;
	while (!probe->release)
		snooze(1000);
	return probe->exitValue;
}

} // namespace

TEST(ThreadTest, SpawnedThreadWaitsForResumeAndGivesItsExitValue)
{
	Probe probe;
	// Held until the second resume has been tried, so the thread is still running then.
	probe.release = false;
	thread_id thread = spawn_thread(probe_thread, "probe", B_NORMAL_PRIORITY, &probe);
	ASSERT_GT(thread, 0);

	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_STREQ(info.name, "probe");
	// A thread spawned after it, resumed and run to its end, has had every chance to let the
	// first one run too.
	Probe later;
	thread_id laterThread = spawn_thread(probe_thread, "later", B_NORMAL_PRIORITY, &later);
	ASSERT_EQ(resume_thread(laterThread), B_OK);
	ASSERT_EQ(wait_for_thread(laterThread, nullptr), B_OK);
	EXPECT_TRUE(later.ran);
	EXPECT_FALSE(probe.ran);

	ASSERT_EQ(resume_thread(thread), B_OK);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	probe.release = true;
	status_t exitValue = 0;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_TRUE(probe.ran);
	EXPECT_EQ(exitValue, 7);
	EXPECT_EQ(probe.seenId, thread);

	// Once waited for, the thread is gone.
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
	EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID);
}

TEST(ThreadTest, WaitingForANeverResumedThreadStartsIt)
{
	Probe probe;
	probe.exitValue = -3;
	thread_id thread = spawn_thread(probe_thread, "never resumed", B_LOW_PRIORITY, &probe);
	status_t exitValue = 0;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_TRUE(probe.ran);
	EXPECT_EQ(exitValue, -3);
}

TEST(ThreadTest, ExitValueOutlivesTheThread)
{
	Probe probe;
	probe.exitValue = 12345;
	thread_id thread = spawn_thread(probe_thread, "short lived", B_NORMAL_PRIORITY, &probe);
	ASSERT_EQ(resume_thread(thread), B_OK);
	thread_info info;
	ASSERT_TRUE(wait_for([&] { return get_thread_info(thread, &info) == B_BAD_THREAD_ID; }));

	status_t exitValue = 0;
	ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_EQ(exitValue, 12345);
}

TEST(ThreadTest, FindThreadKnowsEveryThread)
{
	thread_id self = find_thread(nullptr);
	EXPECT_GT(self, 0);
	EXPECT_EQ(find_thread(nullptr), self);
	EXPECT_EQ(wait_for_thread(self, nullptr), B_NOT_ALLOWED);

	Probe probe;
	probe.release = false;
	thread_id thread = spawn_thread(probe_thread, "findable by name", B_NORMAL_PRIORITY, &probe);
	ASSERT_EQ(resume_thread(thread), B_OK);
	EXPECT_EQ(find_thread("findable by name"), thread);
	EXPECT_EQ(find_thread("nobody has this name"), B_NAME_NOT_FOUND);
	ASSERT_TRUE(wait_for([&] { return probe.ran.load(); }));
	EXPECT_NE(probe.seenId, self);
	probe.release = true;
	ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);

	// A thread the platform did not start gets an id of its own, released when it ends.
	thread_id foreign = 0;
	std::thread other([&] { foreign = find_thread(nullptr); });
	other.join();
	EXPECT_GT(foreign, 0);
	EXPECT_NE(foreign, self);
	thread_info info;
	EXPECT_EQ(get_thread_info(foreign, &info), B_BAD_THREAD_ID);
}

TEST(ThreadTest, PriorityIsRecorded)
{
	Probe probe;
	thread_id thread = spawn_thread(probe_thread, "prioritised", B_NORMAL_PRIORITY, &probe);
	EXPECT_EQ(set_thread_priority(thread, B_DISPLAY_PRIORITY), B_NORMAL_PRIORITY);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.priority, B_DISPLAY_PRIORITY);
	EXPECT_EQ(set_thread_priority(thread, 0), B_BAD_VALUE);

	// The calling thread's own priority can be set too, foreign or not.
	EXPECT_GT(set_thread_priority(find_thread(nullptr), B_NORMAL_PRIORITY), 0);
	ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
	EXPECT_EQ(set_thread_priority(thread, B_NORMAL_PRIORITY), B_BAD_THREAD_ID);
}

TEST(ThreadTest, SpawnWithoutFunctionFails)
{
	EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
}
