// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleFirmware.h"

#include <cstdio>

std::optional<module_firmware> module_firmware_named(const std::string& text)
{
	const size_t colon = text.find(':');
	// Without a colon, substr(0, npos) takes the whole text as the name.
	const std::optional<ModuleManual> manual = module_manual_named(text.substr(0, colon));
	if (!manual)
		return std::nullopt;
	module_firmware firmware;
	firmware.manual = *manual;
	if (colon == std::string::npos)
		return firmware;
	unsigned major = 0, minor = 0;
	int used = 0;
	const std::string version = text.substr(colon + 1);
	// %n counts the characters read, so "1.2x" fails with 3 of 4 used; the digit test refuses a
	// leading space or sign, which %u would take.
	if (std::sscanf(version.c_str(), "%2u.%2u%n", &major, &minor, &used) != 2 ||
	    size_t(used) != version.size() || major > 15 || minor > 15 || version[0] < '0' ||
	    version[0] > '9')
		return std::nullopt;
	// Both numbers fit four bits by now: 1.2 becomes 0x12.
	firmware.version = uint8(major << 4 | minor);
	return firmware;
}
