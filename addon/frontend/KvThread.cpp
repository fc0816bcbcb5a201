// SPDX-License-Identifier: GPL-2.0-or-later

#include "KvThread.h"

#include <chrono>

KvThread::KvThread() : fThread(B_ERROR), fQuit(0), fExited(1) {}

KvThread::~KvThread()
{
	Abort();
}

int32 KvThread::Main()
{
	ThreadInit();
	ThreadCleanUp();
	return 0;
}

void KvThread::Abort()
{
	{
		std::lock_guard<std::mutex> guard(fPauseLock);
		fQuit = 1;
	}
	fPauseEnded.notify_all();
	while (fExited == 0)
		snooze(1000);
}

void KvThread::Pause(bigtime_t duration)
{
	std::unique_lock<std::mutex> lock(fPauseLock);
	fPauseEnded.wait_for(lock, std::chrono::microseconds(duration), [this] { return fQuit != 0; });
}

void KvThread::ThreadInit() {}

void KvThread::ThreadCleanUp()
{
	fExited = 1;
}

status_t KvThread::Start(const char* name, int32 priority)
{
	// One fThread and one fExited can follow only one thread.
	int32 exited = 1;
	if (!fExited.compare_exchange_strong(exited, 0))
		return B_ALREADY_RUNNING;
	fQuit = 0;

	thread_id thread = spawn_thread(MainStarter, name, priority, this);
	if (thread < 0) {
		fExited = 1;
		return thread;
	}
	fThread = thread;
	status_t status = resume_thread(thread);
	if (status != B_OK) {
		// A thread that never ran leaves nothing to wait for.
		fExited = 1;
		return status;
	}
	return B_OK;
}

int32 KvThread::MainStarter(void* data)
{
	return static_cast<KvThread*>(data)->Main();
}
