// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SDL.h>

namespace glowbar_interface {

// Removes WM_TRANSIENT_FOR from a window not yet shown. Until a window manager has run on the
// X server, SDL marks each window it creates as transient for the root window; a window
// manager started later keeps such a window above every other window of the program, and the
// dialogs it opens come up hidden behind it. Does nothing under any driver but X11.
void forget_transient_hint(SDL_Window* window);

} // namespace glowbar_interface
