// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A looper runs a message loop in a thread of its own: it takes messages from its queue in
// order and, holding its lock, passes each through the common filters, the target handler's
// filters and DispatchMessage. Quit() ends the thread and deletes the looper.

#include <Handler.h>
#include <OS.h>
#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <vector>

class BMessage;
class BMessageFilter;

namespace BPrivate {
class CLooperLock;
class CMessagePort;
} // namespace BPrivate

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BLooper : public BHandler
{
public:
	// The looper starts unlocked; its thread starts with Run().
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
	        int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	// Delete only a looper that was never run; a running one ends with Quit().
	virtual ~BLooper();

	// Starts the loop thread, named after the looper, and returns its id.
	virtual thread_id Run();
	// From another thread, on the locked looper: ends the thread, waits for it and deletes the
	// looper. From the looper's own thread: the loop ends and the looper is deleted after the
	// current message. Messages still queued are dropped.
	virtual void Quit();
	// Asked when B_QUIT_REQUESTED reaches the looper itself; true lets it quit.
	virtual bool QuitRequested();

	// Posting copies the message and never waits: B_WOULD_BLOCK when the queue is full,
	// B_BAD_PORT_ID once the looper quits. Without a handler the message goes to the looper
	// itself; a handler must belong to this looper (else B_MISMATCHED_VALUES).
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message) override;
	// The message being dispatched (in the looper's thread), NULL between messages. A detached
	// message belongs to the caller and is not deleted after its dispatch.
	BMessage* CurrentMessage() const { return fCurrentMessage.get(); }
	BMessage* DetachCurrentMessage();

	// The loop thread's id, or B_ERROR while none runs.
	thread_id Thread() const { return fThread.load(); }
	team_id Team() const;

	// The lock is recursive. Lock() fails once the looper quits, also for threads waiting.
	bool Lock();
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	bool IsLocked() const; // by the calling thread
	int32 CountLocks() const;

	// Handlers, filters and the preferred handler may be changed from any thread: each call
	// takes the looper's lock itself.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	// Messages sent through a messenger without a handler go to the preferred handler, or to
	// the looper itself when there is none.
	void SetPreferredHandler(BHandler* handler);
	BHandler* PreferredHandler() const { return fPreferred; }

	// Common filters see every message before its handler does. The looper owns them;
	// RemoveCommonFilter gives one back to the caller.
	void AddCommonFilter(BMessageFilter* filter);
	bool RemoveCommonFilter(BMessageFilter* filter);
	int32 CountCommonFilters() const;

private:
	friend class BHandler;
	friend class BMessenger;
	friend class BApplication;

	// Runs the loop in the calling thread until Quit, dispatching first (if given) before
	// anything queued; true when the looper asked to quit from inside (and should now be
	// deleted by whoever ran it).
	bool Loop(std::unique_ptr<BMessage> first = nullptr);
	// Makes the looper unreachable: unregisters it, closes its queue (dropping what is in it)
	// and fails every present and future Lock().
	void Terminate();
	status_t Post(BMessage* message, BHandler* handler, BHandler* replyTo);
	void Dispatch(std::unique_ptr<BMessage> message);
	BHandler* ResolveTarget(const BMessage* message);
	BHandler* RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
	                     BHandler* target);
	static int32 ThreadEntry(void* looper);

	int32 fPriority;
	std::atomic<thread_id> fThread{B_ERROR};
	bool fQuitAfterDispatch = false; // set by Quit() in the loop thread
	std::shared_ptr<BPrivate::CMessagePort> fPort;
	std::shared_ptr<BPrivate::CLooperLock> fLock;
	std::vector<BHandler*> fHandlers;            // guarded by fLock
	std::vector<BMessageFilter*> fCommonFilters; // owned; guarded by fLock
	BHandler* fPreferred = nullptr;              // guarded by fLock
	std::unique_ptr<BMessage> fCurrentMessage;   // only touched in the loop thread
};
