// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Where windows appear, chosen once per process by GLOWBAR_DISPLAY: "sdl" (real windows; the
// default when DISPLAY or WAYLAND_DISPLAY is set), "offscreen" (windows live and draw, nobody
// sees them) or "none" (the default without a display: alerts answer at once). Programs ask it
// whether a window of theirs can be seen at all.

namespace glowbar_interface {

enum class display_mode
{
	sdl,
	offscreen,
	none
};

display_mode current_display_mode();

} // namespace glowbar_interface
