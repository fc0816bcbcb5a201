// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Shorthands over the platform's window-testing calls for the dialog tests: a window reached
// by its messenger, and a window made to hold one view.

#include <GraphicsDefs.h>
#include <Messenger.h>
#include <Rect.h>
#include <String.h>
#include <WindowTesting.h>

#include <tests/harness/WaitFor.h>

#include <functional>
#include <string>
#include <vector>

class BView;
class BWindow;

// A window reached only through its messenger: it may go away at any time.
class CWindowDriver
{
public:
	explicit CWindowDriver(const BMessenger& window) : fWindow(window) {}

	const BMessenger& Messenger() const { return fWindow; }
	bool IsAlive() const { return fWindow.IsValid(); }
	// Returns once the window has handled everything posted before and drawn it.
	bool Sync() const { return sync_window(fWindow); }
	bool WaitUntilGone() const { return wait_for_window_to_close(fWindow); }

	// Window coordinates.
	void Click(BPoint where) const;
	void Click(const char* viewName) const;
	void PressKey(char byte) const { post_key(fWindow, byte); }

	BRect Frame() const;
	BString Title() const;
	rgb_color Pixel(BPoint where) const; // after Sync
	// Keeps a picture of the window as NAME.png among the build tree's test artefacts.
	bool SaveArtefact(const char* name) const;

protected:
	void SetMessenger(const BMessenger& window) { fWindow = window; }

private:
	BMessenger fWindow;
};

// Waits up to a generous deadline for a shown window with that title, other than those listed.
bool wait_for_shown_window(const char* title, BMessenger* window,
                           const std::vector<BMessenger>& except = {});
std::vector<BMessenger> windows_titled(const char* title);

// A titled off-screen window holding one view, shown; quit at the end if still there.
class CWindowHarness : public CWindowDriver
{
public:
	CWindowHarness(BView* view, const char* title);
	~CWindowHarness();

	// The centre of a view of the window, in window coordinates.
	BPoint CentreOf(BView* view) const;
	void Click(BView* view) const { CWindowDriver::Click(CentreOf(view)); }
	using CWindowDriver::Click;
};
