// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the test handlers received, written by looper threads and waited for by the test.

#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include <tests/harness/WaitFor.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct CReceived
{
	uint32 what;
	thread_id thread;
	BHandler* handler;
};

class CMessageLog
{
public:
	void Add(const BMessage* message, BHandler* handler)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fReceived.push_back(CReceived{message->what, find_thread(NULL), handler});
		fChanged.notify_all();
	}

	// True once count messages have arrived; false after a generous deadline.
	bool WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> lock(fMutex);
		return fChanged.wait_for(lock, std::chrono::microseconds(kGenerousTimeout),
		                         [&] { return fReceived.size() >= count; });
	}

	std::vector<CReceived> Received()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fReceived;
	}

	std::vector<uint32> Whats()
	{
		std::vector<uint32> whats;
		for (const CReceived& received : Received())
			whats.push_back(received.what);
		return whats;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<CReceived> fReceived;
};

class CLoggingHandler : public BHandler
{
public:
	CLoggingHandler(CMessageLog& log, const char* name = "logging handler")
	    : BHandler(name), fLog(log)
	{
	}
	void MessageReceived(BMessage* message) override { fLog.Add(message, this); }

private:
	CMessageLog& fLog;
};

// A looper that logs what reaches its own MessageReceived, and tells when it is deleted.
class CLoggingLooper : public BLooper
{
public:
	CLoggingLooper(CMessageLog& log, const char* name = "logging looper", int32 capacity = 200)
	    : BLooper(name, B_NORMAL_PRIORITY, capacity), fLog(log)
	{
	}
	~CLoggingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}
	void MessageReceived(BMessage* message) override { fLog.Add(message, this); }

	std::atomic<bool>* fDeleted = nullptr;

private:
	CMessageLog& fLog;
};
