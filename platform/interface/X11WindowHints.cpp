// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/X11WindowHints.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace glowbar_interface {

void forget_transient_hint(SDL_Window* window)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	XDeleteProperty(info.info.x11.display, info.info.x11.window, XA_WM_TRANSIENT_FOR);
	XFlush(info.info.x11.display);
}

} // namespace glowbar_interface
