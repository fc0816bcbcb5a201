// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace glowbar_interface {

// Keeps the X connection alive when a wake-up reaches a window that has just gone. Called by
// the display thread before SDL starts: SDL chains to the handler it finds and puts that one
// back when its video quits, so ours stays for the answers still on their way then.
void tolerate_stale_wake_ups();

} // namespace glowbar_interface
