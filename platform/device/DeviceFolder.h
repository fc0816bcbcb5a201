#pragma once

// Whether the path lies in the folder that tests put in place of /dev
// (set_serial_device_folder_for_tests): the pseudo-terminals there stand for real devices.
bool is_in_test_device_folder(const char* path);
