// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Another program's window on an X server, watched through a connection of its own: its frame
// as the server has it, the configure events it gets, the hints it gives the window manager and
// its place in the stacking order.

#include <Rect.h>
#include <SupportDefs.h>

#include <string>

typedef struct _XDisplay Display;

class CXWindowWatch
{
public:
	// The first shown window with that title; waits for it up to timeout microseconds.
	CXWindowWatch(const std::string& display, const std::string& title,
	              bigtime_t timeout = 20000000);
	~CXWindowWatch();
	CXWindowWatch(const CXWindowWatch&) = delete;
	CXWindowWatch& operator=(const CXWindowWatch&) = delete;

	bool IsValid() const { return fWindow != 0; }
	unsigned long Id() const { return fWindow; }
	// The window's content area in screen coordinates, edges inclusive.
	BRect Frame() const;
	// ConfigureNotify events (size, place or stacking changed) since the last call.
	int32 TakeConfigureEvents();
	bool HasTransientHint() const;
	// The least size the window asks the window manager for (pixels); false without one.
	bool GetMinimumSize(int32* width, int32* height) const;
	// True when this window, with its window manager's frame, is stacked above the other.
	bool IsAbove(const CXWindowWatch& other) const;

private:
	unsigned long TopLevel() const; // the root's child that holds the window

	Display* fDisplay = NULL;
	unsigned long fWindow = 0;
	int32 fConfigureEvents = 0;
};
