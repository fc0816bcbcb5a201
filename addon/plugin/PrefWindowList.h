// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Messenger.h>
#include <OS.h>

#include <mutex>
#include <vector>

class BWindow;

// The plug-in's preferences windows. Their OK reaches into the plug-in, and their views' code
// lives in the add-on, so the plug-in closes them and waits until their threads have ended
// before it stops or goes away.
class CPrefWindowList
{
public:
	// Shows the window and keeps track of it until CloseAll.
	void Show(BWindow* window);
	// Asks every window to quit and returns once their threads have ended. Must not be called
	// with the plug-in's lock held: a window's OK takes it.
	void CloseAll();

private:
	struct entry
	{
		BMessenger window;
		thread_id thread;
	};

	std::mutex fLock;
	std::vector<entry> fWindows; // guarded by fLock
};
