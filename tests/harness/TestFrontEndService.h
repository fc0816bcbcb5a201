// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/frontend/FrontEndService.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// The player's FrontEnd service with what tests need to model other players: any raw record,
// answers reshaped, withheld or late, and the times at which requests came.
class CTestFrontEndService : public CFrontEndService
{
public:
	// Shapes the answer to a request. `answer` arrives as the service would send it and may be
	// changed freely; returning false sends no answer at all.
	typedef std::function<bool(const BMessage& request, BMessage& answer)> AnswerHook;

	explicit CTestFrontEndService(int32 capacity = 100);

	// Any record, sizeof(FrontEndInfo) raw bytes, sent as it stands.
	void SetRecord(const void* record);
	void SetAnswerHook(AnswerHook hook);
	// A pause before each answer, as a player that answers slowly would make.
	void SetAnswerDelay(bigtime_t delay);

	// Requests received so far, by code.
	int32 CountRequests(uint32 what) const;
	// When each of them came, in order.
	std::vector<bigtime_t> RequestTimes(uint32 what) const;
	// Waits until at least `count` requests of that code have come; false on the time-out.
	bool WaitForRequests(uint32 what, int32 count, bigtime_t timeout) const;

protected:
	void Answer(BMessage* request, BMessage& answer) override;

private:
	mutable std::mutex fLock;
	mutable std::condition_variable fRequestCame;       // used with fLock
	std::map<uint32, std::vector<bigtime_t>> fRequests; // guarded by fLock
	AnswerHook fHook;                                   // guarded by fLock
	bigtime_t fDelay;                                   // guarded by fLock
};
