#pragma once

// Line speeds in bits per second on a terminal descriptor, any speed the driver accepts
// (31250 bit/s, MIDI's rate, has no termios constant). Used by BSerialPort.

#include <SupportDefs.h>

status_t set_line_speed(int fd, uint32 bitsPerSecond);
status_t get_line_speed(int fd, uint32* bitsPerSecond);
