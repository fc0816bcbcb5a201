#pragma once

// Puts a folder of the test's own in the place of /dev for the serial port kit (nullptr
// restores /dev): the pseudo-terminals there stand for real devices.
void set_serial_device_folder_for_tests(const char* folder);
