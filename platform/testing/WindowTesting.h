// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Support for tests that drive windows: find the windows of this process, post input to them
// exactly as the display thread does, wait until they have handled it and redrawn, and read
// back what they show. Call from any thread but a window's own. Windows are named by
// messengers, which stay safe after a window is gone.

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Messenger.h>
#include <Rect.h>
#include <WindowList.h>

#include <string>
#include <vector>

class BView;
class BWindow;

// The first window with that title; an invalid messenger when there is none.
BMessenger find_window(const char* title);
// Polls until a window with that title exists or the time-out (microseconds) passes.
BMessenger wait_for_window(const char* title, bigtime_t timeout = 10000000);
bool wait_for_window_to_close(const BMessenger& window, bigtime_t timeout = 10000000);

// Mouse input at a point in window coordinates.
status_t post_mouse_down(const BMessenger& window, BPoint where,
                         int32 buttons = B_PRIMARY_MOUSE_BUTTON);
status_t post_mouse_up(const BMessenger& window, BPoint where);
status_t post_mouse_moved(const BMessenger& window, BPoint where, int32 buttons = 0);
status_t post_click(const BMessenger& window, BPoint where);
// A key press (B_KEY_DOWN, then B_KEY_UP) of one character, to the window's focus view.
status_t post_key(const BMessenger& window, const char* bytes, int32 modifiers = 0);
status_t post_key(const BMessenger& window, char byte, int32 modifiers = 0);

// Waits until the window has handled everything posted to it before the call, and has drawn
// and shown whatever was invalid then. False when the window is gone or time runs out.
bool sync_window(const BMessenger& window, bigtime_t timeout = 10000000);

// A view's rect in its window's coordinates, found by name; invalid when there is none.
BRect view_rect_in_window(const BMessenger& window, const char* viewName);
// Clicks the middle of the named view.
status_t post_click_on_view(const BMessenger& window, const char* viewName);

// What the window shows, as last published (sync_window first).
struct window_image
{
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels; // 0xAARRGGBB, row after row
	rgb_color PixelAt(int32 x, int32 y) const;
};
bool get_window_image(const BMessenger& window, window_image* image);
bool get_window_pixel(const BMessenger& window, BPoint where, rgb_color* color);
status_t save_window_png(const BMessenger& window, const char* path);

// Holds a window's lock, to read its views' state from a test.
class CWindowLock
{
public:
	explicit CWindowLock(const BMessenger& window);
	~CWindowLock();
	CWindowLock(const CWindowLock&) = delete;
	CWindowLock& operator=(const CWindowLock&) = delete;

	BWindow* Window() const { return fWindow; } // NULL when the window is gone
	BView* FindView(const char* name) const;

private:
	BWindow* fWindow = NULL;
};
