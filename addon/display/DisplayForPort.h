// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <addon/display/SerialDisplay.h>

// A new display, not opened yet, of the kind the port name asks for: LCDd for "lcdproc" and
// "lcdproc://HOST[:PORT]", a Matrix Orbital module on a serial port at `lineSpeed` for any
// other name (LCDd talks to its display at a speed of its own configuration).
ISerialDisplay* new_display_for_port(const char* portName, data_rate lineSpeed);
