// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

// A minimal thread object: its owner spawns a thread on MainStarter, which runs Main until a
// quit flag asks it to return. Abort stops the thread by that flag and waits for its exit flag.
class KvThread
{
public:
	KvThread();
	virtual ~KvThread();

	virtual int32 Main();

	// Sets fQuit, wakes a thread in Pause, and waits, 1000 us at a time, until no thread runs
	// Main. Any number of calls.
	void Abort();
	// Sleeps for the given time, or less when Abort asks the thread to stop meanwhile, so a stop
	// never waits out a whole polling interval.
	void Pause(bigtime_t duration);
	void ThreadInit();
	void ThreadCleanUp(); // sets fExited; the last thing a thread does with this object

	// Spawns and resumes a thread on MainStarter unless one already runs (B_ALREADY_RUNNING),
	// with the flags set as the owner would set them. A failed spawn leaves fExited set, so a
	// later Abort does not wait for a thread that never came.
	status_t Start(const char* name, int32 priority);

	// The thread function: runs the object's Main and returns its result as the exit code.
	static int32 MainStarter(void* data);

	thread_id fThread;          // the id of the spawned thread, stored by whoever spawns it
	std::atomic<int32> fQuit;   // non-zero asks Main to return
	std::atomic<int32> fExited; // non-zero while no thread runs Main

private:
	std::mutex fPauseLock;
	std::condition_variable fPauseEnded; // signalled by Abort, guarded by fPauseLock
};
