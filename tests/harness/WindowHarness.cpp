// SPDX-License-Identifier: GPL-2.0-or-later

#include "WindowHarness.h"

#include <AppDefs.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <filesystem>

// Finds windows by polling the platform's window list, then drives them through their messengers.
// Lookups take a fresh list each time, since a window can open or close between two calls.
// CWindowHarness adds a window of its own around a view and uses the same driver calls on it.
bool wait_for_shown_window(const char* title, BMessenger* window,
                           const std::vector<BMessenger>& except)
{
	return wait_for([&] {
		for (const window_record& record : list_windows()) {
			if (record.title == title && record.visible && record.window.IsValid() &&
			    std::find(except.begin(), except.end(), record.window) == except.end()) {
				*window = record.window;
				return true;
			}
		}
		return false;
	});
}

std::vector<BMessenger> windows_titled(const char* title)
{
	std::vector<BMessenger> windows;
	for (const window_record& record : list_windows()) {
		if (record.title == title)
			windows.push_back(record.window);
	}
	return windows;
}

void CWindowDriver::Click(BPoint where) const
{
	post_mouse_moved(fWindow, where);
	post_click(fWindow, where);
}

void CWindowDriver::Click(const char* viewName) const
{
	// Looked up at each click, so a view that has moved is still hit; a rect from 10 to 30 is
	// clicked at 20.
	const BRect rect = view_rect_in_window(fWindow, viewName);
	Click(BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
}

BRect CWindowDriver::Frame() const
{
	for (const window_record& record : list_windows()) {
		if (record.window == fWindow)
			return record.frame;
	}
	// A window that has gone gives a default BRect, which is not valid, rather than an error.
	return BRect();
}

BString CWindowDriver::Title() const
{
	for (const window_record& record : list_windows()) {
		if (record.window == fWindow)
			return BString(record.title.c_str());
	}
	return BString();
}

rgb_color CWindowDriver::Pixel(BPoint where) const
{
	rgb_color color = {0, 0, 0, 0};
	get_window_pixel(fWindow, where, &color);
	return color;
}

bool CWindowDriver::SaveArtefact(const char* name) const
{
	std::filesystem::create_directories(GLOWBAR_ARTEFACT_DIR);
	const std::string path = std::string(GLOWBAR_ARTEFACT_DIR) + "/" + name + ".png";
	// Sync comes first so that the picture holds what was posted before; if it fails, nothing is
	// saved.
	return Sync() && save_window_png(fWindow, path.c_str()) == B_OK;
}

CWindowHarness::CWindowHarness(BView* view, const char* title) : CWindowDriver(BMessenger())
{
	const BRect bounds = view->Bounds();
	BWindow* window = new BWindow(bounds.OffsetToCopy(100, 100), title, B_TITLED_WINDOW_LOOK,
	                              B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->AddChild(view);
	// The base class started with an empty messenger, as the window did not exist yet; Sync below
	// needs the real one.
	SetMessenger(BMessenger(window));
	window->Show();
	Sync();
}

CWindowHarness::~CWindowHarness()
{
	// A test may have closed the window already. Otherwise it is asked to quit and waited for, so
	// that it does not linger into the next test.
	if (IsAlive()) {
		Messenger().SendMessage(B_QUIT_REQUESTED);
		WaitUntilGone();
	}
}

BPoint CWindowHarness::CentreOf(BView* view) const
{
	// The view belongs to the window's thread, so its geometry is read under the window's lock. If
	// the window has gone, the view is not touched and (-1, -1) comes back.
	CWindowLock lock(Messenger());
	if (lock.Window() == NULL)
		return BPoint(-1, -1);
	const BRect frame = view->ConvertToWindow(view->Bounds());
	return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}
