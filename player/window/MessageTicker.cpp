// SPDX-License-Identifier: GPL-2.0-or-later

#include "MessageTicker.h"

#include <chrono>

CMessageTicker::CMessageTicker(const BMessenger& target, uint32 what, bigtime_t interval)
    : fTarget(target), fWhat(what), fInterval(interval), fThread(&CMessageTicker::Run, this)
{
}

CMessageTicker::~CMessageTicker()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
	}
	fWake.notify_all();
	fThread.join();
}

void CMessageTicker::Run()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fWake.wait_for(lock, std::chrono::microseconds(fInterval), [this] { return fQuit; })) {
		if (fPending.exchange(true))
			continue;
		BMessage tick(fWhat);
		const status_t status = fTarget.SendMessage(&tick, (BHandler*)NULL, 0);
		if (status == B_BAD_PORT_ID)
			return;
		if (status != B_OK)
			fPending = false;
	}
}
