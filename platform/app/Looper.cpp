// SPDX-License-Identifier: GPL-2.0-or-later

#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Messenger.h>

#include "private/LooperLock.h"
#include "private/MessagePort.h"
#include "private/TokenRegistry.h"

#include <algorithm>
#include <thread>
#include <unistd.h>

using BPrivate::CLooperChange;
using BPrivate::CTokenRegistry;

namespace {

// Lock() and friends look the lock up by the looper's address, so that a call on a looper
// that has quit (or is quitting) fails instead of touching what it owned.
std::shared_ptr<BPrivate::CLooperLock> lock_of(const BLooper* looper)
{
	return CTokenRegistry::Default().LockOf(looper);
}

} // namespace

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fPriority(priority),
      fPort(std::make_shared<BPrivate::CMessagePort>(
          portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY)),
      fLock(std::make_shared<BPrivate::CLooperLock>())
{
	CTokenRegistry::Default().AddLooper(fToken, this, fPort, fLock);
	AddHandler(this);
}

BLooper::~BLooper()
{
	Terminate();
	for (BMessageFilter* filter : fCommonFilters)
		delete filter;
	CTokenRegistry& registry = CTokenRegistry::Default();
	for (BHandler* handler : fHandlers) {
		handler->fLooper = nullptr;
		registry.SetHandlerLooper(handler->fToken, BPrivate::kNoToken);
		if (handler->fNextHandler == this)
			handler->fNextHandler = nullptr;
	}
}

// #pragma mark - Running and quitting

thread_id BLooper::Run()
{
	if (fThread.load() >= 0)
		return B_BAD_THREAD_STATE;
	thread_id thread = spawn_thread(ThreadEntry, Name(), fPriority, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	resume_thread(thread);
	return thread;
}

int32 BLooper::ThreadEntry(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	if (looper->Loop())
		delete looper;
	return 0;
}

bool BLooper::Loop(std::unique_ptr<BMessage> first)
{
	fPort->SetReader(std::this_thread::get_id());
	if (first != nullptr)
		first->fDelivery.targetToken = fToken;
	for (std::unique_ptr<BMessage> message = std::move(first);; message.reset()) {
		if (message == nullptr && fPort->Pop(B_INFINITE_TIMEOUT, &message) != B_OK)
			return false;
		// Fails when another thread quits the looper meanwhile; it then waits for this thread.
		if (fLock->Lock(B_INFINITE_TIMEOUT) != B_OK)
			return false;
		Dispatch(std::move(message));
		if (fQuitAfterDispatch) {
			Terminate();
			return true;
		}
		fLock->Unlock();
	}
}

void BLooper::Quit()
{
	if (fThread.load() == find_thread(NULL)) {
		fQuitAfterDispatch = true;
		return;
	}
	if (!fLock->IsLockedByCaller() && fLock->Lock(B_INFINITE_TIMEOUT) != B_OK)
		return;
	thread_id thread = fThread.load();
	Terminate();
	if (thread >= 0) {
		status_t ignored;
		wait_for_thread(thread, &ignored);
	}
	delete this;
}

void BLooper::Terminate()
{
	CTokenRegistry::Default().RemovePort(fToken);
	fLock->Kill();
	// Dropped here, outside the queue's lock: deleting may answer waiting senders.
	std::deque<std::unique_ptr<BMessage>> dropped = fPort->Close();
}

bool BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - Messages

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return Post(&message, nullptr, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return Post(message, nullptr, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return Post(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	return Post(message, handler, replyTo);
}

status_t BLooper::Post(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	CTokenRegistry& registry = CTokenRegistry::Default();
	int32 target = fToken;
	if (handler != nullptr) {
		if (!registry.IsIn(handler, fToken))
			return B_MISMATCHED_VALUES;
		target = registry.TokenOf(handler);
	}
	BMessenger messenger(getpid(), fToken, target);
	return messenger.SendMessage(message, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(),
	                             0);
}

void BLooper::Dispatch(std::unique_ptr<BMessage> message)
{
	message->fDelivery.delivered = true;
	fCurrentMessage = std::move(message);
	BMessage* current = fCurrentMessage.get();
	BHandler* target = ResolveTarget(current);
	if (target != nullptr)
		target = RunFilters(fCommonFilters, current, target);
	if (target != nullptr)
		target = RunFilters(target->fFilters, current, target);
	if (target == this && current->what == B_QUIT_REQUESTED) {
		if (QuitRequested())
			Quit();
	} else if (target != nullptr) {
		DispatchMessage(current, target);
	}
	fCurrentMessage.reset();
}

BHandler* BLooper::ResolveTarget(const BMessage* message)
{
	int32 token = message->fDelivery.targetToken;
	if (token == BPrivate::kPreferredHandler)
		return fPreferred != nullptr ? fPreferred : this;
	return CTokenRegistry::Default().HandlerIn(token, fToken);
}

BHandler* BLooper::RunFilters(const std::vector<BMessageFilter*>& filters, BMessage* message,
                              BHandler* target)
{
	// A filter may add or remove filters while it runs: walk a copy, skipping removed ones.
	std::vector<BMessageFilter*> snapshot(filters);
	for (BMessageFilter* filter : snapshot) {
		if (std::find(filters.begin(), filters.end(), filter) == filters.end() ||
		    !filter->Matches(message))
			continue;
		BHandler* newTarget = target;
		if (filter->Filter(message, &newTarget) == B_SKIP_MESSAGE)
			return nullptr;
		if (newTarget != target &&
		    (newTarget == nullptr || !CTokenRegistry::Default().IsIn(newTarget, fToken)))
			return nullptr;
		target = newTarget;
	}
	return target;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	return fCurrentMessage.release();
}

team_id BLooper::Team() const
{
	return getpid();
}

// #pragma mark - Locking

bool BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	std::shared_ptr<BPrivate::CLooperLock> lock = lock_of(this);
	return lock != nullptr ? lock->Lock(timeout) : B_BAD_VALUE;
}

void BLooper::Unlock()
{
	if (std::shared_ptr<BPrivate::CLooperLock> lock = lock_of(this))
		lock->Unlock();
}

bool BLooper::IsLocked() const
{
	std::shared_ptr<BPrivate::CLooperLock> lock = lock_of(this);
	return lock != nullptr && lock->IsLockedByCaller();
}

int32 BLooper::CountLocks() const
{
	std::shared_ptr<BPrivate::CLooperLock> lock = lock_of(this);
	return lock != nullptr ? lock->CountLocks() : 0;
}

// #pragma mark - Handlers and filters

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr)
		return;
	CLooperChange change(fLock.get());
	if (handler->fLooper.load() != nullptr)
		return;
	handler->fLooper = this;
	CTokenRegistry::Default().SetHandlerLooper(handler->fToken, fToken);
	fHandlers.push_back(handler);
	if (handler != this && handler->fNextHandler == nullptr)
		handler->fNextHandler = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	CLooperChange change(fLock.get());
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (it == fHandlers.end())
		return false;
	fHandlers.erase(it);
	handler->fLooper = nullptr;
	CTokenRegistry::Default().SetHandlerLooper(handler->fToken, BPrivate::kNoToken);
	if (handler->fNextHandler == this)
		handler->fNextHandler = nullptr;
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	CLooperChange change(fLock.get());
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	CLooperChange change(fLock.get());
	return index >= 0 && size_t(index) < fHandlers.size() ? fHandlers[index] : nullptr;
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	CLooperChange change(fLock.get());
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return it == fHandlers.end() ? B_ERROR : int32(it - fHandlers.begin());
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	CLooperChange change(fLock.get());
	if (handler == nullptr || CTokenRegistry::Default().IsIn(handler, fToken))
		fPreferred = handler;
}

void BLooper::AddCommonFilter(BMessageFilter* filter)
{
	if (filter == nullptr || filter->fLooper != nullptr || filter->fHandler != nullptr)
		return;
	CLooperChange change(fLock.get());
	filter->fLooper = this;
	fCommonFilters.push_back(filter);
}

bool BLooper::RemoveCommonFilter(BMessageFilter* filter)
{
	CLooperChange change(fLock.get());
	auto it = std::find(fCommonFilters.begin(), fCommonFilters.end(), filter);
	if (it == fCommonFilters.end())
		return false;
	fCommonFilters.erase(it);
	filter->fLooper = nullptr;
	return true;
}

int32 BLooper::CountCommonFilters() const
{
	CLooperChange change(fLock.get());
	return int32(fCommonFilters.size());
}
