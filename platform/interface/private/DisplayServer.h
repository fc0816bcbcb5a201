// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The process's list of windows and what they show. Every window registers here with the
// messengers that reach it; it publishes a copy of its finished image after each update.
// Tests read windows and images from here; in the "sdl" mode the display thread shows the
// images and posts the user's input through the messengers. Nothing here calls into a window
// or its views: windows are reached only by messages.

#include <Messenger.h>
#include <Rect.h>
#include <Window.h>

#include <DisplayMode.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace glowbar_interface {

class CSdlDisplay;

// Lets a test wait until a window has handled what was posted to it before.
class CSyncPoint
{
public:
	int64 NextTicket();
	void Handled(int64 ticket);
	void Close(); // the window is gone: waiting ends
	bool Wait(int64 ticket, int64 timeoutMicroseconds);

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fIssued = 0;    // guarded by fLock
	int64 fHandled = 0;   // guarded by fLock
	bool fClosed = false; // guarded by fLock
};

struct CWindowInfo
{
	int32 id = 0;
	std::string title;
	BRect frame; // where the window is, as far as the window knows
	// Grows with every move or resize the program itself asks for. The display applies a frame
	// only when this changed: a frame that came from the window system (the user dragged the
	// window, the window manager placed it) is never sent back to it.
	uint64 frameRequest = 0;
	// Width and height limits as the window counts them (pixels - 1).
	float minWidth = 0;
	float maxWidth = B_MAX_WINDOW_SIZE;
	float minHeight = 0;
	float maxHeight = B_MAX_WINDOW_SIZE;
	window_look look = B_TITLED_WINDOW_LOOK;
	uint32 flags = 0;
	bool visible = false;
	bool popup = false; // a menu: takes the keyboard, closes on a click elsewhere
	BMessenger window;  // the window itself
	BMessenger focus;   // its preferred handler: the focus view
	std::shared_ptr<CSyncPoint> sync;
};

struct CWindowImage
{
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels; // 0xAARRGGBB, width * height, row after row
	uint64 version = 0;         // grows with every change
};

class CDisplayServer
{
public:
	static CDisplayServer& Default();
	~CDisplayServer();

	// The mode in effect: "none" when real windows were asked for but SDL cannot start.
	display_mode Mode() const { return fMode; }

	int32 AddWindow(const CWindowInfo& info);
	void RemoveWindow(int32 id);
	void SetTitle(int32 id, const std::string& title);
	// The program moves or resizes the window: the display applies the frame.
	void RequestFrame(int32 id, BRect frame);
	// The window system did: the display already shows it, only the record follows.
	void NoteFrame(int32 id, BRect frame);
	void SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight, float maxHeight);
	void SetVisible(int32 id, bool visible);
	void SetLookAndFlags(int32 id, window_look look, uint32 flags, bool popup);
	// Copies the rows and columns of changed (in image pixels) from the window's image.
	void Publish(int32 id, const uint8* data, int32 width, int32 height, int32 stride,
	             int32 changedX, int32 changedY, int32 changedWidth, int32 changedHeight);

	std::vector<CWindowInfo> Windows() const; // in the order they were created
	bool FindWindow(const BMessenger& window, CWindowInfo* info) const;
	bool CopyImage(int32 id, CWindowImage* image) const;
	// Only what changed since version; false when nothing did.
	bool CopyImageIfNewer(int32 id, uint64 version, CWindowImage* image) const;

	// The main screen: the display's bounds with real windows, 1024 x 768 otherwise.
	BRect ScreenFrame();

private:
	CDisplayServer();
	void Wake();
	// Changes what is known of window ID under the lock, then wakes the display to show it
	// (unless the change came from the display itself); nothing when the window is gone.
	void ChangeWindow(int32 id, const std::function<void(CWindowInfo&)>& change, bool wake = true);

	struct Record
	{
		CWindowInfo info;
		CWindowImage image;
	};

	display_mode fMode; // set once, in the constructor
	mutable std::mutex fLock;
	std::map<int32, Record> fWindows; // guarded by fLock
	int32 fNextId = 1;                // guarded by fLock
	std::unique_ptr<CSdlDisplay> fDisplay;
};

} // namespace glowbar_interface
