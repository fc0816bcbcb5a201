// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/DeviceFolder.h"

// In a file of its own, so that the library's own calls reach it through its dynamic symbol,
// which a program's definition of the same name takes the place of.
const char* serial_device_folder()
{
	return "/dev";
}

const char* serial_consoles_file()
{
	return "/proc/consoles";
}
