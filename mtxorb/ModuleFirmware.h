// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Which module an emulated one answers as, beyond its family (ModuleModel): the manual its speed
// command follows, and the firmware version it reports. The manuals of the two generations give
// FE 39 different tables; the module type it reports stays the LK204-25's, which has both.

#include <module/ModuleSpeeds.h>

#include <SupportDefs.h>

#include <optional>
#include <string>

struct module_firmware
{
	ModuleManual manual = ModuleManual::Current;
	uint8 version = 0x19; // the major number in the high half, the minor in the low: 1.9
};

// "legacy" or "current", with ":MAJOR.MINOR" (each 0-15) or without: "legacy:1.2". Nothing for
// any other text.
std::optional<module_firmware> module_firmware_named(const std::string& text);
