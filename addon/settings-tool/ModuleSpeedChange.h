// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <module/ModuleSpeeds.h>

#include <SupportDefs.h>

#include <optional>

class CGlowbarSettings;

// glowbar-settings --set-module-speed: asks the module on the port its type at the speed the
// settings give, sends FE 39 with the byte its manual's table gives the new speed, and asks
// again at the new speed; only then the settings take it. The manual is `manual` when given,
// else the one the module's type has, where its manuals all give one table; else nothing is
// sent and the user is asked which. When the module does not answer at the new speed, it is
// asked at the old one, and the user is told where things stand and how to recover. Returns the
// program's exit status.
int set_module_speed(const char* portName, int32 bitsPerSecond, std::optional<ModuleManual> manual,
                     CGlowbarSettings& settings);
