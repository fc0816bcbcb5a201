// SPDX-License-Identifier: GPL-2.0-or-later

#include <MessageFilter.h>

#include <Handler.h>
#include <Message.h>

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 command,
                               filter_hook hook)
    : fDelivery(delivery), fSource(source), fCommand(command), fAnyCommand(false), fHook(hook)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook hook)
    : fDelivery(delivery), fSource(source), fCommand(0), fAnyCommand(true), fHook(hook)
{
}

BMessageFilter::BMessageFilter(uint32 command, filter_hook hook)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, command, hook)
{
}

filter_result BMessageFilter::Filter(BMessage* message, BHandler** target)
{
	return fHook != nullptr ? fHook(message, target, this) : B_DISPATCH_MESSAGE;
}

BLooper* BMessageFilter::Looper() const
{
	if (fLooper != nullptr)
		return fLooper;
	return fHandler != nullptr ? fHandler->Looper() : nullptr;
}

bool BMessageFilter::Matches(const BMessage* message) const
{
	if (!fAnyCommand && message->what != fCommand)
		return false;
	bool deliveryMatches =
	    fDelivery == B_ANY_DELIVERY || (fDelivery == B_DROPPED_DELIVERY) == message->WasDropped();
	bool sourceMatches =
	    fSource == B_ANY_SOURCE || (fSource == B_REMOTE_SOURCE) == message->IsSourceRemote();
	return deliveryMatches && sourceMatches;
}
