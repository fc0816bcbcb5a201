// SPDX-License-Identifier: GPL-2.0-or-later

#include "WindowCloser.h"

#include <AppDefs.h>
#include <WindowList.h>

#include <algorithm>
#include <chrono>

namespace {

// How often the closer looks for windows that opened since.
constexpr auto kLookAgain = std::chrono::milliseconds(20);

bool contains(const std::vector<BMessenger>& windows, const BMessenger& window)
{
	return std::find(windows.begin(), windows.end(), window) != windows.end();
}

} // namespace

CWindowCloser::~CWindowCloser()
{
	Stop();
}

void CWindowCloser::Start()
{
	std::lock_guard round(fRoundLock);
	{
		std::lock_guard lock(fLock);
		if (fStarted)
			return;
		fStarted = true;
	}
	AskWindows();
	std::lock_guard lock(fLock);
	if (!fStopping)
		fThread = std::thread(&CWindowCloser::Run, this);
}

void CWindowCloser::Stop()
{
	std::thread thread;
	{
		std::lock_guard lock(fLock);
		fStopping = true;
		fWake.notify_all();
		// Start may come from another thread; the thread object changes under the lock only.
		thread.swap(fThread);
	}
	if (thread.joinable())
		thread.join();
}

std::vector<std::string> CWindowCloser::Closed()
{
	std::lock_guard lock(fLock);
	return fClosed;
}

void CWindowCloser::Run()
{
	std::unique_lock lock(fLock);
	while (!fWake.wait_for(lock, kLookAgain, [this] { return fStopping; })) {
		lock.unlock();
		{
			std::lock_guard round(fRoundLock);
			AskWindows();
		}
		lock.lock();
	}
}

void CWindowCloser::AskWindows()
{
	const std::vector<window_record> windows = list_windows();
	std::vector<BMessenger> asking;
	{
		std::lock_guard lock(fLock);
		for (const window_record& window : windows) {
			if (contains(fKept, window.window) || contains(fAsked, window.window))
				continue;
			fAsked.push_back(window.window);
			asking.push_back(window.window);
			// Also one not shown yet: an alert is asked before its Go shows it.
			if (!window.title.empty())
				fClosed.push_back(window.title);
		}
	}
	for (const BMessenger& window : asking)
		window.SendMessage(B_QUIT_REQUESTED);
}
