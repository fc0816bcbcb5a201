// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <cstdio>
#include <string>

// Where a port name leads now: the device it resolves to (links followed) and B_OK when that is
// a terminal device, B_NOT_A_TERMINAL when it is something else, or why it cannot be looked at.
status_t port_target(const char* portName, std::string* target);

// glowbar-settings --list-ports: a line a port, with the device it leads to, whether this user
// may open it, and a USB adapter's stable name.
void print_ports(FILE* out);
