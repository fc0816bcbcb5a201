// SPDX-License-Identifier: GPL-2.0-or-later

#include "FrontEndService.h"

#include <Messenger.h>

#include <algorithm>
#include <cstring>

namespace {

// A client whose mailbox is full loses the answer rather than stalling the player.
constexpr bigtime_t kAnswerTimeout = 100000;

} // namespace

CFrontEndService::CFrontEndService(int32 capacity)
    : BLooper("FrontEnd Service", B_DISPLAY_PRIORITY, capacity), fRecord()
{
}

void CFrontEndService::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case MSG_FRONTEND_REGISTER:
		AnswerRegistration(message);
		break;
	case MSG_FRONTEND_INFO: {
		BMessage answer(MSG_FRONTEND_INFO);
		{
			std::lock_guard<std::mutex> guard(fLock);
			answer.AddData(FRONTEND_INFO_FIELD, B_STRING_TYPE, &fRecord, sizeof(fRecord));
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
	BMessage answer(MSG_FRONTEND_REGISTER);
	answer.AddMessenger(FRONTEND_MESSENGER_FIELD, BMessenger(this));
	Answer(request, answer);
}

void CFrontEndService::Answer(BMessage* request, BMessage& answer)
{
	request->SendReply(&answer, static_cast<BHandler*>(nullptr), kAnswerTimeout);
}

void CFrontEndService::SetTitle(const char* title)
{
	FrontEndInfo record{};
	if (title != nullptr) {
		const size_t length = std::min(std::strlen(title), sizeof(record.fTitle) - 1);
		std::memcpy(record.fTitle, title, length);
	}
	StoreRecord(record);
}

void CFrontEndService::StoreRecord(const FrontEndInfo& record)
{
	std::lock_guard<std::mutex> guard(fLock);
	fRecord = record;
}
