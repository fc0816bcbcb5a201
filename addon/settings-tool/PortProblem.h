// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>

// Why a port did not open, in the user's words: "busy" while another program holds it; when
// the device's permissions keep the user out, the group to join if it is a group for serial
// devices (dialout, uucp), else whose device it is; otherwise the system's reason.
std::string port_problem(const char* portName, status_t status);
