// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// glowbar-settings' command line: the settings it changes, or the one command it runs.

#include <module/ModuleSpeeds.h>

#include <SupportDefs.h>

#include <optional>
#include <string>

struct settings_options
{
	// Changes to the settings; none given prints them as they are.
	int32 columns = 0; // 0: the size stays
	int32 rows = 0;
	std::string port; // empty: the port stays
	std::optional<bool> title;
	int32 speed = 0; // 0: the speed stays

	// Commands, each the last option read: what came before it is not written.
	bool help = false;
	bool version = false;
	bool listPorts = false;
	bool probe = false;
	bool test = false;
	int32 moduleSpeed = 0; // --set-module-speed; 0: not asked for
	std::optional<ModuleManual> manual;
	// --probe's, --test's or --set-module-speed's PORT; null: all, or the configured one
	const char* commandPort = nullptr;

	bool Changes() const
	{
		return columns != 0 || !port.empty() || title.has_value() || speed != 0;
	}
};

extern const char* const kSettingsUsage;

// Fills options from argv; on a mistake returns false and says what was wrong in error.
bool parse_settings_options(int argc, char** argv, settings_options& options, std::string& error);
