// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/StaleWakeUps.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace {

XErrorHandler sPreviousHandler = nullptr;
thread_local bool tInPreviousHandler = false;

// SDL wakes its waiting event loop from other threads by sending an X event to one of the
// windows it knows, on an X connection of its own. The display thread may destroy that window
// in the meantime, and the server then answers the event with BadWindow, which Xlib's own
// handler turns into the end of the process. The wake-up itself is already in SDL's queue, so
// that error is harmless; every other error goes on to the handler that was there before.
// Such an answer may be read as late as SDL closing that connection in SDL_Quit, after SDL has
// put back the handler it found at SDL_Init: so ours must be in place before SDL_Init, where
// it is the one SDL finds and restores.
int handle_x_error(Display* display, XErrorEvent* error)
{
	if (error->error_code == BadWindow && error->request_code == X_SendEvent)
		return 0;
	if (sPreviousHandler == nullptr || tInPreviousHandler)
		return 0;
	tInPreviousHandler = true;
	const int result = sPreviousHandler(display, error);
	tInPreviousHandler = false;
	return result;
}

} // namespace

namespace glowbar_interface {

void tolerate_stale_wake_ups()
{
	// Harmless under any other video driver: Xlib then reports no errors at all.
	static std::once_flag installed;
	std::call_once(installed, [] { sPreviousHandler = XSetErrorHandler(handle_x_error); });
}

} // namespace glowbar_interface
