#include "FrontEndService.h"

#include <Messenger.h>
#include <OS.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// A client whose mailbox is full loses the answer rather than stalling the player.
constexpr bigtime_t kAnswerTimeout = 100000;

} // namespace

CFrontEndService::CFrontEndService(int32 capacity)
    : BLooper("FrontEnd Service", B_DISPLAY_PRIORITY, capacity), fRecord(), fDelay(0)
{
}

void CFrontEndService::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kRegisterCode:
		AnswerRegistration(message);
		break;
	case kInfoCode: {
		CountRequest(kInfoCode);
		BMessage answer(kInfoCode);
		{
			std::lock_guard<std::mutex> guard(fLock);
			answer.AddData("Info", B_STRING_TYPE, fRecord, kRecordSize);
		}
		Answer(message, answer);
		break;
	}
	default:
		BLooper::MessageReceived(message);
		break;
	}
}

void CFrontEndService::AnswerRegistration(BMessage* request)
{
	CountRequest(kRegisterCode);
	BMessage answer(kRegisterCode);
	answer.AddMessenger("Msgr", BMessenger(this));
	Answer(request, answer);
}

void CFrontEndService::Answer(BMessage* request, BMessage& answer)
{
	AnswerHook hook;
	bigtime_t delay;
	{
		std::lock_guard<std::mutex> guard(fLock);
		hook = fHook;
		delay = fDelay;
	}
	if (delay > 0)
		snooze(delay);
	if (hook && !hook(*request, answer))
		return;
	request->SendReply(&answer, static_cast<BHandler*>(nullptr), kAnswerTimeout);
}

void CFrontEndService::SetTitle(const char* title)
{
	std::lock_guard<std::mutex> guard(fLock);
	std::memset(fRecord, 0, sizeof(fRecord));
	if (title == nullptr)
		return;
	size_t length = std::min(std::strlen(title), kRecordSize - kTitleOffset - 1);
	std::memcpy(fRecord + kTitleOffset, title, length);
}

void CFrontEndService::SetRecord(const void* record)
{
	std::lock_guard<std::mutex> guard(fLock);
	std::memcpy(fRecord, record, sizeof(fRecord));
}

void CFrontEndService::SetAnswerHook(AnswerHook hook)
{
	std::lock_guard<std::mutex> guard(fLock);
	fHook = std::move(hook);
}

void CFrontEndService::SetAnswerDelay(bigtime_t delay)
{
	std::lock_guard<std::mutex> guard(fLock);
	fDelay = delay;
}

int32 CFrontEndService::CountRequests(uint32 what) const
{
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fRequests.find(what);
	return found == fRequests.end() ? 0 : found->second;
}

bool CFrontEndService::WaitForRequests(uint32 what, int32 count, bigtime_t timeout) const
{
	std::unique_lock<std::mutex> lock(fLock);
	return fRequestCame.wait_for(lock, std::chrono::microseconds(timeout), [&] {
		auto found = fRequests.find(what);
		return found != fRequests.end() && found->second >= count;
	});
}

void CFrontEndService::CountRequest(uint32 what)
{
	std::lock_guard<std::mutex> guard(fLock);
	fRequests[what]++;
	fRequestCame.notify_all();
}
