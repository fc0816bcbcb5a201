// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <optional>
#include <string>
#include <vector>

// glowbar-player's command line.
struct player_options
{
	std::vector<std::string> files; // none: the demo track
	std::string addOnPath;          // empty: the default add-on
	bool emulateLcd = false;
	int32 lcdColumns = 0; // 0: as the add-on's settings say
	int32 lcdRows = 0;
	std::string portName = "serial1";
	bigtime_t duration = -1; // microseconds; -1: play to the end
	std::string title;
	std::string screenOut;
	std::string pngOut;
	bool followDesktop = false; // the desktop's sound and title instead of files
	std::string sourceName;     // empty: the monitor of the default output
	std::string mprisName;      // empty: any media player
	bool followMpd = false;     // MPD's title and state instead of files
	std::string mpdAddress;     // empty: MPD_HOST and MPD_PORT
	std::string fifo;           // PATH[:RATE:BITS:CHANNELS]; the followed sound from a FIFO
	std::string alsaDevice;     // the followed sound from this ALSA capture PCM
	bool listSources = false;
	std::optional<float> gainDb; // none: the automatic gain
	bool verbose = false;
	bool mute = false;
	bool help = false;
	bool version = false;
};

extern const char* const kPlayerUsage;

// Fills options from argv; on a mistake returns false and says what was wrong in error.
bool parse_player_options(int argc, char** argv, player_options& options, std::string& error);
