// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The add-on's settings for the runs that look at a title on the LCD: a module of the given size
// on serial1 with the song title on, in the settings folder of XDG_CONFIG_HOME.

#include <settings/GlowbarSettings.h>

inline status_t write_title_settings(int8 columns, int8 rows)
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = columns;
	settings.fDisplayHeight = rows;
	settings.fDisplaySongInfo = true;
	settings.fSerialDevice = "serial1";
	return settings.Write();
}
