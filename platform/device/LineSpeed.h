// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Line speeds in bits per second on a terminal descriptor, any speed the driver accepts
// (31250 bit/s, MIDI's rate, has no termios constant). BSerialPort sets and reads its speed
// with these; a program on the other end of a pseudo-terminal can read the speed its peer set.

#include <SupportDefs.h>

status_t set_line_speed(int fd, uint32 bitsPerSecond);
status_t get_line_speed(int fd, uint32* bitsPerSecond);
