#pragma once

namespace glowbar_interface {

// Keeps the X connection alive when a wake-up reaches a window that has just gone. Called by
// the display thread once SDL's X11 driver is up; does nothing under any other driver.
void tolerate_stale_wake_ups();

} // namespace glowbar_interface
