// SPDX-License-Identifier: GPL-2.0-or-later

#include <Handler.h>

#include <Looper.h>
#include <MessageFilter.h>

#include "private/LooperLock.h"
#include "private/TokenRegistry.h"

#include <algorithm>

BHandler::BHandler(const char* name)
    : fToken(BPrivate::CTokenRegistry::Default().AddHandler(this)),
      fName(name != nullptr ? name : "")
{
}

BHandler::~BHandler()
{
	if (BLooper* looper = fLooper.load())
		looper->RemoveHandler(this);
	for (BMessageFilter* filter : fFilters)
		delete filter;
	BPrivate::CTokenRegistry::Default().RemoveHandler(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr && fNextHandler != this)
		fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
	fName = name != nullptr ? name : "";
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

void BHandler::AddFilter(BMessageFilter* filter)
{
	if (filter == nullptr || filter->fLooper != nullptr || filter->fHandler != nullptr)
		return;
	BLooper* looper = fLooper.load();
	BPrivate::CLooperChange change(looper != nullptr ? looper->fLock.get() : nullptr);
	filter->fHandler = this;
	fFilters.push_back(filter);
}

bool BHandler::RemoveFilter(BMessageFilter* filter)
{
	BLooper* looper = fLooper.load();
	BPrivate::CLooperChange change(looper != nullptr ? looper->fLock.get() : nullptr);
	auto it = std::find(fFilters.begin(), fFilters.end(), filter);
	if (it == fFilters.end())
		return false;
	fFilters.erase(it);
	filter->fHandler = nullptr;
	return true;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper.load();
	if (looper == nullptr)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// The handler may have changed loopers while we waited.
	if (fLooper.load() != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (BLooper* looper = fLooper.load())
		looper->Unlock();
}
