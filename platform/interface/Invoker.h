// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Sends a message to a target when something happens (a button pressed, an item picked).
// The invoker owns its message; each Invoke sends a copy.

#include <Message.h>
#include <Messenger.h>
#include <SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;

class BInvoker
{
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	// A handler in a looper, or a looper itself (handler NULL: its preferred handler).
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return fMessenger.IsTargetLocal(); }
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const { return fMessenger; }

	// Sends message, or the invoker's own when NULL; B_BAD_VALUE when there is neither.
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	// What a control's Invoke sends: a copy of message (the invoker's own when NULL) stamped
	// with when it goes out ("when", system_time()) and what sent it ("source"); NULL when
	// there is neither message.
	std::unique_ptr<BMessage> StampedCopy(BMessage* message, const void* source) const;

private:
	BMessage* fMessage = NULL;
	BMessenger fMessenger;
};
