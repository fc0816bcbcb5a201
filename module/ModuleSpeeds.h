// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The line speeds of a Matrix Orbital module. A module keeps the speed it was last set to with
// FE 39 (a jumper at power-up forces 19200 for recovery). The speed byte FE 39 takes comes from
// a table in the module's manual, and the manuals of the older and the newer generation give
// different tables: the same byte sets another speed on the other generation.

#include <SerialPort.h>
#include <SupportDefs.h>

#include <array>
#include <optional>
#include <string_view>

// The speeds Glowbar drives a module at, slowest first; 19200 is every module's own default.
constexpr std::array<int32, 5> kModuleSpeeds = {9600, 19200, 38400, 57600, 115200};
constexpr int32 kDefaultModuleSpeed = 19200;
#define kModuleSpeedList "9600, 19200, 38400, 57600 or 115200"

bool is_module_speed(int32 bitsPerSecond);
// The port setting for a speed of the list; B_19200_BPS for any other.
data_rate module_data_rate(int32 bitsPerSecond);

// The manuals whose FE 39 tables differ: "legacy" as in the legacy LK204-25 and the GLT and
// GLK manuals, "current" as in the current LK204-25 manual.
enum class ModuleManual
{
	Legacy,
	Current
};

std::optional<ModuleManual> module_manual_named(std::string_view name);
const char* module_manual_name(ModuleManual manual);

// The FE 39 byte for a speed in the manual's table; nothing for a speed the table lacks.
std::optional<uint8> speed_byte(ModuleManual manual, int32 bitsPerSecond);
// The speed an FE 39 byte sets by the manual's table; nothing for a byte the table lacks (the
// manuals leave its effect undocumented).
std::optional<int32> speed_of_byte(ModuleManual manual, uint8 byte);
