// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Helpers shared by the FrontEnd tests: waiting until a looper has handled what was sent to it,
// and reading the receiver as the add-on's reader does.

#include <addon/frontend/KvAFE_Receiver.h>
#include <tests/harness/WaitFor.h>

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <memory>
#include <string>

// Ends a running looper the way its owner does: locked, then told to quit.
struct CLooperQuitter
{
	void operator()(BLooper* looper) const
	{
		looper->LockLooper();
		looper->Quit();
	}
};
template <typename T> using looper_ptr = std::unique_ptr<T, CLooperQuitter>;

// A synchronous round trip: when it returns, the looper has handled everything sent before.
inline void flush_looper(const BMessenger& looper)
{
	BMessage probe('Flsh');
	BMessage reply;
	looper.SendMessage(&probe, &reply);
}

// Copies the newest record out of the receiver as the add-on's reader does; false when none
// has come since the last copy.
inline bool take_record(KvAFE_Receiver& receiver, FrontEndInfo* info)
{
	if (!receiver.fNewInfo)
		return false;
	if (!receiver.Lock())
		return false;
	*info = receiver.fLatestInfo;
	receiver.fNewInfo = false;
	receiver.Unlock();
	return true;
}
