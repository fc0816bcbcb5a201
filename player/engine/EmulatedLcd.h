// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleEmulator.h>
#include <settings/SettingsFileWatch.h>

#include <memory>
#include <string>

struct player_options;

// The module --emulate-lcd runs in the player. It stands in for every port the add-on opens in
// this run, so the add-on draws on it whatever port the user saved, and the saved port stays as
// it was. Sized as --emulate-lcd=SIZE says; else as the add-on's settings say, and it follows
// them when they change while the player runs (LCD Settings' OK, glowbar-settings).
class CEmulatedLcd
{
public:
	// Starts the module and publishes it; on failure says why on standard error.
	static std::unique_ptr<CEmulatedLcd> Start(const player_options& options);
	// Ends the stand-in and the module.
	~CEmulatedLcd();
	CEmulatedLcd(const CEmulatedLcd&) = delete;
	CEmulatedLcd& operator=(const CEmulatedLcd&) = delete;

	CModuleEmulator& Module() { return *fModule; }

private:
	CEmulatedLcd(std::unique_ptr<CModuleEmulator> module, bool verbose);
	// In the watch's thread: the add-on's settings file changed.
	void FollowSettings();

	std::unique_ptr<CModuleEmulator> fModule;
	const bool fVerbose;
	CSettingsFileWatch fSettingsWatch; // runs when the module follows the add-on's size
};
