// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The folder of device nodes: /dev. A program that stands pseudo-terminals in for real devices
// (the tests) links a definition of its own, which takes the place of the library's.
const char* serial_device_folder();
// The kernel's list of consoles, /proc/consoles; replaced the same way.
const char* serial_consoles_file();

// Whether the path lies in a device folder other than /dev: the pseudo-terminals there stand
// for real devices.
bool is_in_test_device_folder(const char* path);
