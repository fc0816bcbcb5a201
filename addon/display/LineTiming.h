// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// How long the serial line needs for what a frame sends, at the port's real settings.

#include <SerialPort.h>
#include <SupportDefs.h>

// Bits on the line per character: start bit, data bits, parity bit if any, stop bits.
int32 bits_per_character(BSerialPort& port);

// Microseconds the line needs for the given number of characters, rounded up. Speeds that give
// 0 bit/s (B_0_BPS, unknown settings) count as the module's 19200 bit/s.
bigtime_t line_time_us(int64 characters, int32 bitsPerSecond, int32 bitsPerCharacter);
// The same at the port's speed and character framing.
bigtime_t line_time_us(int64 characters, BSerialPort& port);
