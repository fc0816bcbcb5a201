// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A handler receives the messages its looper dispatches to it. Each handler has a token in the
// process's registry, so messengers name it without holding a pointer to it.

#include <SupportDefs.h>

#include <atomic>
#include <string>
#include <vector>

class BLooper;
class BMessage;
class BMessageFilter;

class BHandler
{
public:
	BHandler(const char* name = NULL);
	// A handler still in a looper leaves it first (the looper should be locked).
	virtual ~BHandler();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// The default passes the message on to the next handler, or drops it when there is none.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper.load(); }
	void SetName(const char* name);
	const char* Name() const { return fName.c_str(); } // never NULL

	// A looper makes itself the next handler of the handlers it adds.
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// The handler's own filters run after the looper's common ones, before MessageReceived.
	// The handler owns them; RemoveFilter gives a filter back to the caller.
	virtual void AddFilter(BMessageFilter* filter);
	virtual bool RemoveFilter(BMessageFilter* filter);

	// Locks the handler's looper, and succeeds only if the handler is still in it then.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BApplication;
	friend class BLooper;
	friend class BMessenger;

	int32 fToken;
	std::string fName;
	std::atomic<BLooper*> fLooper{nullptr}; // written under the looper's lock
	BHandler* fNextHandler = nullptr;
	std::vector<BMessageFilter*> fFilters; // owned; guarded by the looper's lock
};
