// SPDX-License-Identifier: GPL-2.0-or-later

#include "DisplayMode.h"

#include <cstdlib>
#include <cstring>

namespace glowbar_interface {

namespace {

bool is_set(const char* name)
{
	const char* value = getenv(name);
	return value != NULL && value[0] != '\0';
}

display_mode mode_from_environment()
{
	const char* chosen = getenv("GLOWBAR_DISPLAY");
	if (chosen != NULL) {
		if (strcmp(chosen, "sdl") == 0)
			return display_mode::sdl;
		if (strcmp(chosen, "offscreen") == 0)
			return display_mode::offscreen;
		if (strcmp(chosen, "none") == 0)
			return display_mode::none;
	}
	return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY") ? display_mode::sdl : display_mode::none;
}

} // namespace

display_mode current_display_mode()
{
	static const display_mode mode = mode_from_environment();
	return mode;
}

} // namespace glowbar_interface
