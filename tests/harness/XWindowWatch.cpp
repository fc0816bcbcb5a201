// SPDX-License-Identifier: GPL-2.0-or-later

#include "XWindowWatch.h"

#include <tests/harness/XvfbDisplay.h>

#include <OS.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Finds a window by title through the harness's short-lived connections, then watches it over a
// connection that stays open as long as the object. When the window does not show up in time or
// the display cannot be opened, construction stops early and fWindow stays 0, which the queries
// check before they send a request for the window. Configure events are selected here, so
// TakeConfigureEvents knows nothing of earlier ones.
CXWindowWatch::CXWindowWatch(const std::string& display, const std::string& title,
                             bigtime_t timeout)
{
	BRect frame;
	if (!wait_for_x_window(display, title, &frame, timeout))
		return;
	fDisplay = XOpenDisplay(display.c_str());
	if (fDisplay == NULL)
		return;
	fWindow = x_window_id(display, title);
	if (fWindow != 0) {
		XSelectInput(fDisplay, fWindow, StructureNotifyMask);
		// The round trip ensures the server has the event selection before the constructor
		// returns, so a move made right afterwards is counted.
		XSync(fDisplay, False);
	}
}

CXWindowWatch::~CXWindowWatch()
{
	if (fDisplay != NULL)
		XCloseDisplay(fDisplay);
}

BRect CXWindowWatch::Frame() const
{
	XWindowAttributes attributes;
	if (fWindow == 0 || XGetWindowAttributes(fDisplay, fWindow, &attributes) == 0)
		return BRect();
	int x, y;
	Window child;
	// The attributes give a place relative to the parent, which may be a window manager's frame,
	// so the origin is translated to the root.
	XTranslateCoordinates(fDisplay, fWindow, DefaultRootWindow(fDisplay), 0, 0, &x, &y, &child);
	return BRect(x, y, x + attributes.width - 1, y + attributes.height - 1);
}

int32 CXWindowWatch::TakeConfigureEvents()
{
	if (fWindow == 0)
		return 0;
	// Waits until the server has handled the earlier requests, so the events it sent by then are
	// in the queue that the loop drains.
	XSync(fDisplay, False);
	XEvent event;
	while (XCheckTypedWindowEvent(fDisplay, fWindow, ConfigureNotify, &event))
		fConfigureEvents++;
	const int32 count = fConfigureEvents;
	fConfigureEvents = 0;
	return count;
}

bool CXWindowWatch::HasTransientHint() const
{
	Window owner = 0;
	return fWindow != 0 && XGetTransientForHint(fDisplay, fWindow, &owner) != 0;
}

bool CXWindowWatch::GetMinimumSize(int32* width, int32* height) const
{
	XSizeHints hints;
	long supplied = 0;
	if (fWindow == 0 || XGetWMNormalHints(fDisplay, fWindow, &hints, &supplied) == 0 ||
	    (hints.flags & PMinSize) == 0)
		return false;
	*width = hints.min_width;
	*height = hints.min_height;
	return true;
}

unsigned long CXWindowWatch::TopLevel() const
{
	Window window = fWindow;
	while (window != 0) {
		Window root, parent;
		Window* children = NULL;
		unsigned int count = 0;
		if (XQueryTree(fDisplay, window, &root, &parent, &children, &count) == 0)
			return 0;
		if (children != NULL)
			XFree(children);
		// A window without a frame is the root's child itself and is returned in the first round.
		if (parent == root)
			return window;
		window = parent;
	}
	return 0;
}

bool CXWindowWatch::IsAbove(const CXWindowWatch& other) const
{
	const Window mine = TopLevel();
	const Window theirs = other.TopLevel();
	Window root, parent;
	Window* children = NULL;
	unsigned int count = 0;
	if (mine == 0 || theirs == 0 ||
	    XQueryTree(fDisplay, DefaultRootWindow(fDisplay), &root, &parent, &children, &count) == 0)
		return false;
	// Bottom first.
	int myPlace = -1, theirPlace = -1;
	for (unsigned int i = 0; i < count; i++) {
		if (children[i] == mine)
			myPlace = int(i);
		if (children[i] == theirs)
			theirPlace = int(i);
	}
	if (children != NULL)
		XFree(children);
	// A place still at -1 means the window left the root's list between the queries; the answer is
	// then false.
	return myPlace >= 0 && theirPlace >= 0 && myPlace > theirPlace;
}
