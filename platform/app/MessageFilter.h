// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A message filter sees messages before their handler does: it may let them pass, drop them,
// or send them to another handler of the same looper. Filters run in the looper's thread.

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;
class BMessageFilter;

enum filter_result
{
	B_SKIP_MESSAGE,
	B_DISPATCH_MESSAGE,
};

// Messages posted or sent are programmed deliveries; the platform makes no dropped ones, so a
// filter for B_DROPPED_DELIVERY never matches.
enum message_delivery
{
	B_ANY_DELIVERY,
	B_DROPPED_DELIVERY,
	B_PROGRAMMED_DELIVERY,
};

// Every message comes from this process, so B_REMOTE_SOURCE never matches.
enum message_source
{
	B_ANY_SOURCE,
	B_REMOTE_SOURCE,
	B_LOCAL_SOURCE,
};

typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

class BMessageFilter
{
public:
	BMessageFilter(message_delivery delivery, message_source source, uint32 command,
	               filter_hook hook = NULL);
	BMessageFilter(message_delivery delivery, message_source source, filter_hook hook = NULL);
	BMessageFilter(uint32 command, filter_hook hook = NULL);
	virtual ~BMessageFilter() = default;

	BMessageFilter(const BMessageFilter&) = delete;
	BMessageFilter& operator=(const BMessageFilter&) = delete;

	// Called for each message the filter matches. It may write another handler of the same
	// looper into *target; a target outside the looper drops the message. The default calls
	// the hook function, or lets the message pass without one.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const { return fDelivery; }
	message_source MessageSource() const { return fSource; }
	uint32 Command() const { return fCommand; }
	bool FiltersAnyCommand() const { return fAnyCommand; }
	filter_hook FilterFunction() const { return fHook; }
	// The looper whose messages the filter sees, NULL while it is in none.
	BLooper* Looper() const;

private:
	friend class BLooper;
	friend class BHandler;

	bool Matches(const BMessage* message) const;

	message_delivery fDelivery;
	message_source fSource;
	uint32 fCommand;
	bool fAnyCommand;
	filter_hook fHook;
	BLooper* fLooper = nullptr;   // set while it is a common filter of that looper
	BHandler* fHandler = nullptr; // set while it is a filter of that handler
};
