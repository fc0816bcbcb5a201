// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The add-on's settings and their file, a flattened message in the player's folder of the user
// settings directory. The add-on, the glowbar-settings tool and the player share this one copy.
//
// The file holds the four fields "displayWidth", "displayHeight", "serialDevice" and
// "displaySongInfo", and a fifth, "serialSpeed" (bits per second), only when the line's speed is
// not the modules' 19200: a file of the default speed stays byte for byte as it always was.

#include <Path.h>
#include <String.h>
#include <SupportDefs.h>
#include <module/DisplaySize.h>

// The settings one by one, for telling what changed; a size is one choice, columns and rows.
enum
{
	kSettingSize = 1 << 0,
	kSettingPort = 1 << 1,
	kSettingTitle = 1 << 2,
	kSettingSpeed = 1 << 3,
	kEverySetting = kSettingSize | kSettingPort | kSettingTitle | kSettingSpeed,
};

class CGlowbarSettings
{
public:
	CGlowbarSettings(); // the defaults: 20x2 on "serial1" at 19200 bit/s, no title

	// Fills the settings from the file, field by field; a file that cannot be used gives the
	// defaults as a whole. Sizes the add-on cannot draw are replaced: a width outside 1-76 by
	// 20 columns, a height outside 1-4 by 2 rows; a speed a module does not take (and a file
	// without one) gives 19200. B_OK when the file was used.
	status_t Read();
	// Replaces the file as write_settings_file does, creating the player's folder when needed.
	status_t Write() const;
	// Writes the settings named in `which` (kSetting... bits) over the file, and keeps the others
	// as the file holds them now: what another program changed meanwhile stays. A file that
	// cannot be used gets all of these settings. Nothing is written when the file holds the
	// result already. `written`, when given, is what the file holds afterwards.
	status_t WriteChanges(uint32 which, CGlowbarSettings* written = NULL) const;

	// The settings (kSetting... bits) in which `other` differs from these.
	uint32 Differences(const CGlowbarSettings& other) const;
	// Takes the settings named in `which` from `other`.
	void Take(const CGlowbarSettings& other, uint32 which);

	static status_t GetPath(BPath* path);

	int8 fDisplayWidth;
	int8 fDisplayHeight;
	BString fSerialDevice;
	bool fDisplaySongInfo;
	int32 fSerialSpeed; // bits per second, one of kModuleSpeeds
};

enum
{
	kDefaultDisplayWidth = 20,
	kDefaultDisplayHeight = 2,
	// The widest width the settings file keeps: the spectrum's 76 bands, one per column at
	// most. Wider than any module (kMaxModuleColumns), which the size options hold to.
	kMaxSettingsDisplayWidth = 76,
};

#define kDefaultSerialDevice "serial1"
