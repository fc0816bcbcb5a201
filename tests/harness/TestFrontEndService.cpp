// SPDX-License-Identifier: GPL-2.0-or-later

#include "TestFrontEndService.h"

#include <OS.h>

#include <chrono>
#include <cstring>

// Logs when each request came, by its code, and lets a test reshape, delay or withhold the answer.
// Answer logs first, then pauses, then asks the hook, and only then passes the message on to
// CFrontEndService. The log, hook and delay are shared between threads under fLock, and each
// logged request wakes WaitForRequests.
CTestFrontEndService::CTestFrontEndService(int32 capacity) : CFrontEndService(capacity), fDelay(0)
{
}

void CTestFrontEndService::SetRecord(const void* record)
{
	FrontEndInfo info;
	std::memcpy(&info, record, sizeof(info));
	StoreRecord(info);
}

void CTestFrontEndService::SetAnswerHook(AnswerHook hook)
{
	std::lock_guard<std::mutex> guard(fLock);
	fHook = std::move(hook);
}

void CTestFrontEndService::SetAnswerDelay(bigtime_t delay)
{
	std::lock_guard<std::mutex> guard(fLock);
	fDelay = delay;
}

int32 CTestFrontEndService::CountRequests(uint32 what) const
{
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fRequests.find(what);
	return found == fRequests.end() ? 0 : int32(found->second.size());
}

std::vector<bigtime_t> CTestFrontEndService::RequestTimes(uint32 what) const
{
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fRequests.find(what);
	return found == fRequests.end() ? std::vector<bigtime_t>() : found->second;
}

bool CTestFrontEndService::WaitForRequests(uint32 what, int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fRequestCame.wait_for(lock, std::chrono::microseconds(timeout), [&] {
		auto found = fRequests.find(what);
		return found != fRequests.end() && int32(found->second.size()) >= count;
	});
}

void CTestFrontEndService::Answer(BMessage* request, BMessage& answer)
{
	AnswerHook hook;
	bigtime_t delay;
	{
		// The answer's code is the request's kind, whatever the request itself carried.
		std::lock_guard<std::mutex> guard(fLock);
		// Logged ahead of the pause and the hook, so a request whose answer is withheld still
		// counts.
		fRequests[answer.what].push_back(system_time());
		fRequestCame.notify_all();
		// Copied out so that neither the pause nor the hook runs under fLock; a hook may call
		// CountRequests without deadlock.
		hook = fHook;
		delay = fDelay;
	}
	if (delay > 0)
		snooze(delay);
	if (hook && !hook(*request, answer))
		return;
	CFrontEndService::Answer(request, answer);
}
