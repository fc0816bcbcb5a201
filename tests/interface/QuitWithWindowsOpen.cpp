// SPDX-License-Identifier: GPL-2.0-or-later
// A program that ends the way the player does when the user quits: windows redraw from their
// own threads, others come and go, and main returns with some still open. It exits 0 only when
// the display shut down cleanly around it.
//
// On top of the races that come and go with the machine's load, it makes sure of the worst
// case: the server's answer to a wake-up sent to a window that was already gone is read only
// after the display has shut down, as a connection closed at exit reads what was left on it.

#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* sLateConnection = NULL;

// A wake-up, as the display sends one, to a window destroyed before it arrives; the server's
// BadWindow waits on the connection, unread. False when there is no connection to send it on.
bool send_stale_wake_up()
{
	sLateConnection = XOpenDisplay(NULL);
	if (sLateConnection == NULL)
		return false;
	const Window window = XCreateSimpleWindow(sLateConnection, DefaultRootWindow(sLateConnection),
	                                          0, 0, 10, 10, 0, 0, 0);
	XDestroyWindow(sLateConnection, window);
	XEvent wake{};
	wake.xclient.type = ClientMessage;
	wake.xclient.window = window;
	wake.xclient.format = 8;
	XSendEvent(sLateConnection, window, False, NoEventMask, &wake);
	XFlush(sLateConnection);
	return true;
}

// Runs after the display thread has stopped at exit, since it was registered before the
// display started.
void read_late_answers()
{
	if (sLateConnection != NULL)
		XCloseDisplay(sLateConnection);
}

BWindow* open_window(BRect frame, const std::string& title, BView** view)
{
	BWindow* window = new BWindow(frame, title.c_str(), B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	                              B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	*view = new BView(window->Bounds(), "content", B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(*view);
	window->Show();
	return window;
}

} // namespace

int main()
{
	std::atexit(read_late_answers);
	std::vector<BWindow*> busy;
	std::vector<BView*> views;
	for (int32 i = 0; i < 3; i++) {
		BView* view = NULL;
		const float left = 50 + 150 * i;
		busy.push_back(
		    open_window(BRect(left, 50, left + 99, 149), "Busy " + std::to_string(i), &view));
		views.push_back(view);
	}
	for (BWindow* window : busy) {
		if (!sync_window(BMessenger(window))) {
			fprintf(stderr, "a window never reached the display\n");
			return 2;
		}
	}

	if (!send_stale_wake_up()) {
		fprintf(stderr, "no X connection of its own\n");
		return 2;
	}

	// Every redraw wakes the display thread from a window's thread.
	std::atomic<bool> stop{false};
	std::vector<std::thread> redraws;
	for (size_t i = 0; i < busy.size(); i++) {
		redraws.emplace_back([&, i] {
			for (int32 shade = 0; !stop; shade++) {
				if (!busy[i]->Lock())
					return;
				views[i]->SetViewColor(rgb_color{uint8(shade), 80, 160, 255});
				views[i]->Invalidate();
				busy[i]->Unlock();
				snooze(100);
			}
		});
	}
	const char* failure = NULL;
	for (int32 round = 0; round < 5 && failure == NULL; round++) {
		BView* view = NULL;
		BWindow* passing = open_window(BRect(100, 300, 199, 349), "Passing", &view);
		BMessenger messenger(passing);
		if (!sync_window(messenger))
			failure = "a passing window never reached the display";
		if (passing->Lock())
			passing->Quit();
		if (!wait_for_window_to_close(messenger) && failure == NULL)
			failure = "a passing window never closed";
	}
	// The redraw threads end before main returns, failing or not: a joinable thread left at
	// exit aborts the program.
	stop = true;
	for (std::thread& thread : redraws)
		thread.join();
	if (failure != NULL) {
		fprintf(stderr, "%s\n", failure);
		return 2;
	}
	return 0;
}
