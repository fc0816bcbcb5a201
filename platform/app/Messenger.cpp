// SPDX-License-Identifier: GPL-2.0-or-later

#include <Messenger.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include "private/AppRoster.h"
#include "private/LooperLock.h"
#include "private/MessagePort.h"
#include "private/TokenRegistry.h"

#include <thread>
#include <tuple>
#include <unistd.h>

using BPrivate::CTokenRegistry;
using BPrivate::kNoToken;
using BPrivate::kPreferredHandler;

namespace {

void set_result(status_t* result, status_t status)
{
	if (result != nullptr)
		*result = status;
}

} // namespace

BMessenger::BMessenger() : fTeam(-1), fPort(kNoToken), fHandler(kNoToken) {}

BMessenger::BMessenger(team_id team, int32 portToken, int32 handlerToken)
    : fTeam(team), fPort(portToken), fHandler(handlerToken)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : BMessenger()
{
	set_result(result, SetTo(handler, looper));
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result) : BMessenger()
{
	set_result(result, SetTo(signature, team));
}

status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	// Only addresses are looked up, so a stale pointer gives an error, not a crash.
	CTokenRegistry& registry = CTokenRegistry::Default();
	if (handler != nullptr) {
		int32 token = registry.TokenOf(handler);
		int32 looperToken = token == kNoToken ? kNoToken : registry.LooperOf(token);
		if (looperToken == kNoToken)
			return B_BAD_HANDLER;
		if (looper != nullptr && registry.TokenOf(looper) != looperToken)
			return B_MISMATCHED_VALUES;
		*this = BMessenger(getpid(), looperToken, token);
		return B_OK;
	}
	if (looper == nullptr)
		return B_BAD_VALUE;
	int32 looperToken = registry.TokenOf(looper);
	if (looperToken == kNoToken || registry.Port(looperToken) == nullptr)
		return B_BAD_VALUE;
	*this = BMessenger(getpid(), looperToken, kPreferredHandler);
	return B_OK;
}

status_t BMessenger::SetTo(const char* signature, team_id team)
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	if (team != -1 && team != getpid())
		return B_BAD_TEAM_ID;
	int32 looperToken = BPrivate::CAppRoster::Default().LooperOf(signature);
	if (looperToken == kNoToken)
		return B_NAME_NOT_FOUND;
	*this = BMessenger(getpid(), looperToken, kPreferredHandler);
	return B_OK;
}

bool BMessenger::IsValid() const
{
	CTokenRegistry& registry = CTokenRegistry::Default();
	if (fTeam != getpid() || registry.Port(fPort) == nullptr)
		return false;
	return fHandler < 0 || registry.LooperOf(fHandler) == fPort;
}

bool BMessenger::IsTargetLocal() const
{
	return fTeam == getpid();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	CTokenRegistry& registry = CTokenRegistry::Default();
	bool local = IsTargetLocal();
	if (looper != nullptr)
		*looper = local ? registry.LooperAt(fPort) : nullptr;
	return local && fHandler >= 0 ? registry.HandlerIn(fHandler, fPort) : nullptr;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	std::shared_ptr<BPrivate::CLooperLock> lock =
	    IsTargetLocal() ? CTokenRegistry::Default().LockAt(fPort) : nullptr;
	if (lock == nullptr)
		return B_BAD_PORT_ID;
	return lock->Lock(timeout);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	return SendMessage(message, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage::DeliveryInfo info;
	info.replyTo = replyTo;
	return message->DeliverCopy(*this, info, timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	CTokenRegistry& registry = CTokenRegistry::Default();
	std::shared_ptr<BPrivate::CMessagePort> target =
	    IsTargetLocal() ? registry.Port(fPort) : nullptr;
	if (target == nullptr)
		return B_BAD_PORT_ID;
	if (target->IsReader(std::this_thread::get_id()))
		return B_MESSAGE_TO_SELF;

	// The reply comes through a queue of its own that only this call reads.
	auto replyPort = std::make_shared<BPrivate::CMessagePort>(1);
	int32 replyToken = registry.AddReplyPort(replyPort);
	BMessage::DeliveryInfo info;
	info.replyTo = BMessenger(getpid(), replyToken, kNoToken);
	info.sourceWaiting = true;
	status_t status = message->DeliverCopy(*this, info, deliveryTimeout);
	std::unique_ptr<BMessage> answer;
	if (status == B_OK)
		status = replyPort->Pop(replyTimeout, &answer);
	registry.RemovePort(replyToken);
	replyPort->Close();
	if (status == B_OK) {
		*reply = *answer;
		reply->fDelivery = answer->fDelivery;
	}
	return status;
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fTeam == other.fTeam && fPort == other.fPort && fHandler == other.fHandler;
}

bool BMessenger::operator<(const BMessenger& other) const
{
	return std::tie(fTeam, fPort, fHandler) < std::tie(other.fTeam, other.fPort, other.fHandler);
}
