// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

// glowbar-settings --probe: asks serial ports whether a Matrix Orbital module answers, at each
// speed a module takes, fastest first, and prints one line a port: the module and the speed it
// answered at, with the command that sets the add-on to that speed when it is set to another.
// Returns the program's exit status: 0 when a module answered.
int probe_ports(const char* portName, // NULL: every port --list-ports lists
                int32 configuredSpeed);
