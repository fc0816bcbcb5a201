// SPDX-License-Identifier: GPL-2.0-or-later

#include "PrefWindowList.h"

#include <AppDefs.h>
#include <Window.h>

void CPrefWindowList::Show(BWindow* window)
{
	// Locked, the window cannot quit before its thread is known.
	window->Lock();
	window->Show();
	const entry shown = {BMessenger(window), window->Thread()};
	window->Unlock();

	std::vector<entry> closed;
	{
		std::lock_guard lock(fLock);
		for (auto it = fWindows.begin(); it != fWindows.end();) {
			if (it->window.IsValid()) {
				++it;
			} else {
				closed.push_back(*it);
				it = fWindows.erase(it);
			}
		}
		fWindows.push_back(shown);
	}
	// Windows the user closed have ended or are about to: reap their threads.
	for (const entry& window : closed) {
		status_t ignored;
		wait_for_thread(window.thread, &ignored);
	}
}

void CPrefWindowList::CloseAll()
{
	std::vector<entry> windows;
	{
		std::lock_guard lock(fLock);
		windows.swap(fWindows);
	}
	for (const entry& window : windows)
		window.window.SendMessage(B_QUIT_REQUESTED);
	// A window busy in its OK (showing the device alert, say) quits once that is done.
	for (const entry& window : windows) {
		status_t ignored;
		wait_for_thread(window.thread, &ignored);
	}
}
