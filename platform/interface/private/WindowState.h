// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What a window keeps besides its views: the image they draw into, the parts of it that need
// drawing or showing, and its entry in the display server. Used in the window's thread, or
// by a thread that holds the window's lock.

#include <Window.h>

#include "DisplayServer.h"
#include "OwnedPointers.h"

#include <cairo.h>

#include <atomic>
#include <memory>

namespace glowbar_interface {

// Internal message codes of the window.
enum
{
	kMsgUpdate = '_UPD', // draw what is invalid and show it
	kMsgSync = '_SYN',   // a test waits for this ticket: update, then tell it
};

class CWindowState
{
public:
	CWindowState(BWindow* window, BRect frame);
	~CWindowState();

	// Marks the window as an open menu for the display: it takes the keyboard and closes
	// on a click elsewhere.
	static void MakePopup(BWindow* window);

	void Resize(int32 width, int32 height);
	cairo_t* Context() const { return fContext.get(); }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }

	void AddDirty(BRect windowRect);   // needs drawing
	void AddChanged(BRect windowRect); // was drawn, needs showing
	bool HasDirty() const;
	// Takes the region to draw now.
	cairo_region_ptr TakeDirty();
	void Publish();

	int32 fId = 0;                     // in the display server
	std::shared_ptr<CSyncPoint> fSync; // shared with waiting tests
	std::atomic<bool> fUpdatePending{false};
	cairo_region_t* fClip = NULL; // while an update draws: what it may touch
	BView* fFocusChanging = NULL; // the view drawn because the focus moved
	bool fInUpdate = false;

private:
	cairo_surface_ptr fSurface;
	cairo_ptr fContext;
	int32 fWidth = 0;
	int32 fHeight = 0;
	cairo_region_ptr fDirty;
	cairo_region_ptr fChanged;
};

// The window whose thread this is, once it has dispatched a message; NULL in other threads.
BWindow* window_of_this_thread();
void set_window_of_this_thread(BWindow* window);

// The pixels a window rect covers: edges inclusive, so (0, 0)-(9, 9) is 10 by 10.
cairo_rectangle_int_t pixel_rect(BRect rect);

} // namespace glowbar_interface
