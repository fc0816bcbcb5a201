// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A messenger names a message target (a handler in a looper, a looper, or an application by
// signature) by tokens, never by pointer: it stays safe to use after its target is gone, and
// IsValid() tells whether the target still exists.

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger
{
public:
	BMessenger(); // targets nothing
	// A handler that belongs to a looper (looper may be NULL or must be the handler's looper);
	// or, with handler NULL, the looper's preferred handler (the looper itself when it has
	// none). result: B_OK, B_BAD_VALUE (nothing given), B_BAD_HANDLER (handler in no looper),
	// B_MISMATCHED_VALUES (handler not in that looper).
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	// The application of this process with that signature (team -1 or this process);
	// result B_BAD_VALUE without a signature, B_BAD_TEAM_ID for another team,
	// B_NAME_NOT_FOUND when no such application runs.
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	bool IsValid() const;
	bool IsTargetLocal() const;
	team_id Team() const { return fTeam; }
	// The target handler, NULL for the preferred handler; *looper gets its looper. Only a
	// snapshot: the objects may go away at any time unless the looper is locked.
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Every send copies the message. The time-out bounds the wait for room in the target's
	// queue: B_WOULD_BLOCK when it is 0 and the queue is full, B_TIMED_OUT when it expires;
	// B_BAD_PORT_ID when the target's looper is gone (also while waiting), B_BAD_HANDLER when
	// the handler has left its looper.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the receiver's reply. A message dropped without a reply gives a
	// reply of B_NO_REPLY; B_TIMED_OUT when the reply does not come in time; sending to the
	// caller's own looper fails with B_MESSAGE_TO_SELF instead of deadlocking.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

private:
	friend class BMessage;
	friend class BLooper;

	BMessenger(team_id team, int32 portToken, int32 handlerToken);
	status_t SetTo(const BHandler* handler, const BLooper* looper);
	status_t SetTo(const char* signature, team_id team);

	team_id fTeam;
	int32 fPort;    // the token of the target's queue: its looper, or a synchronous sender
	int32 fHandler; // the target handler's token, or kPreferredHandler
};
