// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/MessagePort.h"

#include "private/Timeout.h"

namespace BPrivate {

CMessagePort::CMessagePort(int32 capacity) : fCapacity(capacity > 0 ? size_t(capacity) : 1) {}

status_t CMessagePort::Push(std::unique_ptr<BMessage>& message, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fMutex);
	bool room = wait_with_timeout(fChanged, lock, timeout,
	                              [this] { return fClosed || fQueue.size() < fCapacity; });
	if (fClosed)
		return B_BAD_PORT_ID;
	if (!room)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	fQueue.push_back(std::move(message));
	fChanged.notify_all();
	return B_OK;
}

status_t CMessagePort::Pop(bigtime_t timeout, std::unique_ptr<BMessage>* message)
{
	std::unique_lock<std::mutex> lock(fMutex);
	bool ready =
	    wait_with_timeout(fChanged, lock, timeout, [this] { return fClosed || !fQueue.empty(); });
	if (fClosed)
		return B_BAD_PORT_ID;
	if (!ready)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	*message = std::move(fQueue.front());
	fQueue.pop_front();
	fChanged.notify_all();
	return B_OK;
}

std::deque<std::unique_ptr<BMessage>> CMessagePort::Close()
{
	std::lock_guard<std::mutex> guard(fMutex);
	fClosed = true;
	fChanged.notify_all();
	return std::move(fQueue);
}

void CMessagePort::SetReader(std::thread::id reader)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fReader = reader;
}

bool CMessagePort::IsReader(std::thread::id thread) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fReader == thread;
}

} // namespace BPrivate
