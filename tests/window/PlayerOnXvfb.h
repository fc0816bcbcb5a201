// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// glowbar-player run with its window on a private X server, for the display test and the
// README's screenshot: the emulated 20x2 LCD, the built add-on (or another one), the demo track,
// no sound, and the user's folders all under one temporary root.

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/TemporaryFolder.h>

#include <settings/GlowbarSettings.h>

#include <filesystem>
#include <string>
#include <vector>

const char* const kPlayerWindowTitle = "Glowbar Player";

class CPlayerOnXvfb
{
public:
	explicit CPlayerOnXvfb(const std::string& display) : fDisplay(display) {}

	// The add-on's settings: the 20x2 module on the published port, the title on the top row
	// or not.
	bool WriteAddOnSettings(bool title)
	{
		CGlowbarSettings settings;
		settings.fDisplayWidth = 20;
		settings.fDisplayHeight = 2;
		settings.fDisplaySongInfo = title;
		settings.fSerialDevice = "serial1";
		return settings.Write() == B_OK;
	}

	CPlayerProcess::Setup Run(const std::string& binDir, std::vector<std::string> arguments)
	{
		std::vector<std::string> all = {binDir + "/glowbar-player", "--emulate-lcd=20x2", "--mute",
		                                "--verbose"};
		all.insert(all.end(), arguments.begin(), arguments.end());
		return {all,
		        {{"XDG_CONFIG_HOME", fRoot.ConfigHome()},
		         {"XDG_RUNTIME_DIR", fRoot.RuntimeDir()},
		         {"GLOWBAR_RECORDER_LOG", CallLog()},
		         {"GLOWBAR_DISPLAY", "sdl"},
		         {"DISPLAY", fDisplay},
		         {"WAYLAND_DISPLAY", ""}},
		        false};
	}

	std::string CallLog() const { return fRoot / "calls"; }

private:
	std::string fDisplay;
	// The process's own XDG folders too, so that this process writes settings where the player
	// reads them.
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};
