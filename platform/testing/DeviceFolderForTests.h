// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Puts a folder of the test's own in the place of /dev for the serial port kit, and a file of
// its own in the place of the kernel's list of consoles, /proc/consoles (nullptr restores the
// system's): the pseudo-terminals there stand for real devices.
void set_serial_device_folder_for_tests(const char* folder, const char* consoles = nullptr);
