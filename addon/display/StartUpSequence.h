// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <addon/display/SerialDisplay.h>

// What a freshly opened module is sent before anything is drawn: no wrap, no scroll, no cursor,
// the backlight on and staying on, a clear screen with the cursor home, and the wide vertical-bar
// characters loaded.
void send_start_up_sequence(ISerialDisplay& display);
