// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

// glowbar-settings --test: shows the module's size and port name and a ramp of bars on the
// module for a few seconds, then clears it, at the line speed given. Returns the program's exit
// status.
int show_test_screen(const char* portName, int32 columns, int32 rows, int32 bitsPerSecond);
