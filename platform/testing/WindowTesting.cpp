// SPDX-License-Identifier: GPL-2.0-or-later

#include "WindowTesting.h"

#include "Window.h"
#include "private/DisplayServer.h"
#include "private/InputMessages.h"
#include "private/WindowState.h"

#include <AppDefs.h>
#include <Looper.h>
#include <OS.h>

#include <cairo.h>

#include <cstring>
#include <functional>

using glowbar_interface::CDisplayServer;
using glowbar_interface::CWindowImage;
using glowbar_interface::CWindowInfo;

namespace {

// Drives and inspects windows from a test, from outside their own threads. Most functions first
// look the window up in the display server, which supplies its frame, its message targets and its
// image, and they fail if it is not listed. Input is posted as messages, and success means only
// that they were sent, not that they were handled; sync_window waits for the window to answer.
// Views are reached through CWindowLock, which keeps the window locked while it exists.
bool window_info(const BMessenger& window, CWindowInfo* info)
{
	return CDisplayServer::Default().FindWindow(window, info);
}

status_t post_mouse(const BMessenger& window, uint32 what, BPoint where, int32 buttons)
{
	CWindowInfo info;
	if (!window_info(window, &info))
		return B_BAD_VALUE;
	// The message carries the point twice, in the window and on the screen: (10, 20) in a window
	// whose frame starts at (100, 50) is also (110, 70).
	BMessage message =
	    glowbar_interface::mouse_message(what, where, where + info.frame.LeftTop(), buttons, 0);
	return info.window.SendMessage(&message, (BHandler*)NULL, 0);
}

bool poll_until(bigtime_t timeout, const std::function<bool()>& done)
{
	bigtime_t deadline = system_time() + timeout;
	// The condition is tested before the clock, so it is tried at least once even with a timeout
	// of 0.
	while (!done()) {
		if (system_time() >= deadline)
			return false;
		snooze(2000);
	}
	return true;
}

} // namespace

BMessenger find_window(const char* title)
{
	for (const CWindowInfo& info : CDisplayServer::Default().Windows()) {
		// The first window with this title wins; a null title matches none.
		if (title != NULL && info.title == title)
			return info.window;
	}
	return BMessenger();
}

BMessenger wait_for_window(const char* title, bigtime_t timeout)
{
	BMessenger found;
	poll_until(timeout, [&] {
		// Each try overwrites found, so after a timeout it holds the invalid messenger of the last
		// failed search.
		found = find_window(title);
		return found.IsValid();
	});
	return found;
}

bool wait_for_window_to_close(const BMessenger& window, bigtime_t timeout)
{
	return poll_until(timeout, [&] {
		CWindowInfo info;
		// A window that was never listed counts as closed too.
		return !window_info(window, &info);
	});
}

status_t post_mouse_down(const BMessenger& window, BPoint where, int32 buttons)
{
	return post_mouse(window, B_MOUSE_DOWN, where, buttons);
}

status_t post_mouse_up(const BMessenger& window, BPoint where)
{
	return post_mouse(window, B_MOUSE_UP, where, 0);
}

status_t post_mouse_moved(const BMessenger& window, BPoint where, int32 buttons)
{
	return post_mouse(window, B_MOUSE_MOVED, where, buttons);
}

status_t post_click(const BMessenger& window, BPoint where)
{
	status_t result = post_mouse_down(window, where);
	// No release is posted when the press could not be sent.
	if (result == B_OK)
		result = post_mouse_up(window, where);
	return result;
}

status_t post_key(const BMessenger& window, const char* bytes, int32 modifiers)
{
	CWindowInfo info;
	if (bytes == NULL || bytes[0] == '\0' || !window_info(window, &info))
		return B_BAD_VALUE;
	// The key code is the first byte, read as unsigned: the UTF-8 text C3 A9 gives 195, not a
	// negative number.
	int32 key = (uint8)bytes[0];
	BMessage down = glowbar_interface::key_message(B_KEY_DOWN, bytes, key, modifiers);
	// Keys go to the focus target, not to the window itself. Both messages use the same lookup, so
	// the release goes where the press went even if the focus moves in between.
	status_t result = info.focus.SendMessage(&down, (BHandler*)NULL, 0);
	if (result != B_OK)
		return result;
	BMessage up = glowbar_interface::key_message(B_KEY_UP, bytes, key, modifiers);
	return info.focus.SendMessage(&up, (BHandler*)NULL, 0);
}

status_t post_key(const BMessenger& window, char byte, int32 modifiers)
{
	char bytes[2] = {byte, '\0'};
	return post_key(window, bytes, modifiers);
}

bool sync_window(const BMessenger& window, bigtime_t timeout)
{
	CWindowInfo info;
	if (!window_info(window, &info) || info.sync == NULL)
		return false;
	// The ticket is taken before sending, so the message can carry it and the wait below is for
	// this request. Sending and waiting each get the full timeout, so the call can take about
	// twice as long.
	int64 ticket = info.sync->NextTicket();
	BMessage sync(glowbar_interface::kMsgSync);
	sync.AddInt64("ticket", ticket);
	if (info.window.SendMessage(&sync, (BHandler*)NULL, timeout) != B_OK)
		return false;
	return info.sync->Wait(ticket, timeout);
}

BRect view_rect_in_window(const BMessenger& window, const char* viewName)
{
	// Held until the return, so the view cannot be changed by the window's thread while it is
	// measured.
	CWindowLock lock(window);
	BView* view = lock.FindView(viewName);
	return view != NULL ? view->ConvertToWindow(view->Bounds()) : BRect();
}

status_t post_click_on_view(const BMessenger& window, const char* viewName)
{
	BRect rect = view_rect_in_window(window, viewName);
	// A missing window or view arrives here as the invalid default rectangle.
	if (!rect.IsValid())
		return B_NAME_NOT_FOUND;
	// The centre is cut to whole coordinates: edges at 10 and 21 give 15.
	return post_click(window, BPoint((float)(int32)((rect.left + rect.right) / 2),
	                                 (float)(int32)((rect.top + rect.bottom) / 2)));
}

rgb_color window_image::PixelAt(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return {0, 0, 0, 0};
	// Rows follow each other without padding, and alpha is the top byte: 0xFF102030 is red 0x10,
	// green 0x20, blue 0x30, alpha 0xFF.
	uint32 pixel = pixels[(size_t)y * width + x];
	return {(uint8)(pixel >> 16), (uint8)(pixel >> 8), (uint8)pixel, (uint8)(pixel >> 24)};
}

bool get_window_image(const BMessenger& window, window_image* image)
{
	CWindowInfo info;
	CWindowImage copy;
	// On failure the caller's image stays as it was.
	if (!window_info(window, &info) || !CDisplayServer::Default().CopyImage(info.id, &copy))
		return false;
	image->width = copy.width;
	image->height = copy.height;
	image->pixels = std::move(copy.pixels);
	return true;
}

bool get_window_pixel(const BMessenger& window, BPoint where, rgb_color* color)
{
	window_image image;
	// The range is tested before the conversion to integers, which would turn -0.5 into 0 and
	// accept it.
	if (!get_window_image(window, &image) || where.x < 0 || where.y < 0 || where.x >= image.width ||
	    where.y >= image.height)
		return false;
	*color = image.PixelAt((int32)where.x, (int32)where.y);
	return true;
}

status_t save_window_png(const BMessenger& window, const char* path)
{
	window_image image;
	if (!get_window_image(window, &image))
		return B_BAD_VALUE;
	// The surface draws on the pixels without copying them, so image must outlive it; being
	// declared first, it is destroyed last.
	const glowbar_interface::cairo_surface_ptr surface(cairo_image_surface_create_for_data(
	    (unsigned char*)image.pixels.data(), CAIRO_FORMAT_ARGB32, image.width, image.height,
	    image.width * 4));
	cairo_status_t status = cairo_surface_write_to_png(surface.get(), path);
	return status == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

CWindowLock::CWindowLock(const BMessenger& window)
{
	if (!window.LockTarget())
		return;
	BLooper* looper = NULL;
	window.Target(&looper);
	fWindow = dynamic_cast<BWindow*>(looper);
	// A looper that is not a window would otherwise stay locked, as the destructor unlocks only
	// fWindow.
	if (fWindow == NULL && looper != NULL)
		looper->Unlock();
}

CWindowLock::~CWindowLock()
{
	if (fWindow != NULL)
		fWindow->Unlock();
}

BView* CWindowLock::FindView(const char* name) const
{
	return fWindow != NULL ? fWindow->FindView(name) : NULL;
}
