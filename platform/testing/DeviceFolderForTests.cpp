// SPDX-License-Identifier: GPL-2.0-or-later

#include "DeviceFolderForTests.h"

#include "private/DeviceFolder.h"

#include <string>

namespace {

std::string& device_folder()
{
	static std::string folder = "/dev";
	return folder;
}

std::string& consoles_file()
{
	static std::string file = "/proc/consoles";
	return file;
}

} // namespace

// Takes the place of the platform library's definition in every program that links this.
const char* serial_device_folder()
{
	return device_folder().c_str();
}

const char* serial_consoles_file()
{
	return consoles_file().c_str();
}

void set_serial_device_folder_for_tests(const char* folder, const char* consoles)
{
	device_folder() = folder != nullptr ? folder : "/dev";
	consoles_file() = consoles != nullptr ? consoles : "/proc/consoles";
}
