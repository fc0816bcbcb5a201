// SPDX-License-Identifier: GPL-2.0-or-later

#include "GlowbarSettings.h"

#include <settings/SettingsFile.h>

#include <Directory.h>
#include <FindDirectory.h>
#include <Message.h>

#include <module/ModuleSpeeds.h>

namespace {

const char* const kFolderName = "Kv-Amp";
const char* const kFileName = "VisPlugin_Glowbar.preferences";

// `create` makes the user settings folder and the folders above it (0700) when they are missing,
// as on an account that has never had a ~/.config.
void get_folder(BPath* path, bool create)
{
	// A path that cannot be formed stays invalid, and opening the file then fails.
	find_directory(B_USER_SETTINGS_DIRECTORY, path, create, NULL);
	path->Append(kFolderName, false);
}

} // namespace

CGlowbarSettings::CGlowbarSettings()
    : fDisplayWidth(kDefaultDisplayWidth), fDisplayHeight(kDefaultDisplayHeight),
      fSerialDevice(kDefaultSerialDevice), fDisplaySongInfo(false),
      fSerialSpeed(kDefaultModuleSpeed)
{
}

status_t CGlowbarSettings::GetPath(BPath* path)
{
	get_folder(path, false);
	return path->Append(kFileName, false);
}

status_t CGlowbarSettings::Read()
{
	BPath path;
	GetPath(&path);
	BMessage message;
	const status_t status = read_settings_file(path.Path(), &message);
	if (status == B_OK) {
		// Field by field: a field the file lacks leaves its setting empty.
		fDisplayWidth = 0;
		fDisplayHeight = 0;
		message.FindInt8("displayWidth", &fDisplayWidth);
		message.FindInt8("displayHeight", &fDisplayHeight);
		if (message.FindBool("displaySongInfo", &fDisplaySongInfo) != B_OK)
			fDisplaySongInfo = false;
		if (message.FindString("serialDevice", &fSerialDevice) != B_OK)
			fSerialDevice = "";
		if (message.FindInt32("serialSpeed", &fSerialSpeed) != B_OK)
			fSerialSpeed = kDefaultModuleSpeed;
	} else
		*this = CGlowbarSettings();

	// A hand-made or damaged file must not leave a size that divides by zero or shows nothing,
	// nor a height whose bar lengths reach the command byte 0xFE (8 dots a row: from 32 rows).
	if (fDisplayWidth < 1 || fDisplayWidth > kMaxSettingsDisplayWidth)
		fDisplayWidth = kDefaultDisplayWidth;
	if (fDisplayHeight < kMinModuleRows || fDisplayHeight > kMaxModuleRows)
		fDisplayHeight = kDefaultDisplayHeight;
	if (!is_module_speed(fSerialSpeed))
		fSerialSpeed = kDefaultModuleSpeed;
	return status;
}

status_t CGlowbarSettings::Write() const
{
	BMessage message(0);
	message.AddInt8("displayWidth", fDisplayWidth);
	message.AddInt8("displayHeight", fDisplayHeight);
	message.AddString("serialDevice", fSerialDevice.String());
	message.AddBool("displaySongInfo", fDisplaySongInfo);
	if (fSerialSpeed != kDefaultModuleSpeed)
		message.AddInt32("serialSpeed", fSerialSpeed);

	BPath path;
	get_folder(&path, true);
	BDirectory().CreateDirectory(path.Path(), NULL);
	path.Append(kFileName, false);
	return write_settings_file(path.Path(), message);
}

status_t CGlowbarSettings::WriteChanges(uint32 which, CGlowbarSettings* written) const
{
	CGlowbarSettings onFile;
	const bool usable = onFile.Read() == B_OK;
	CGlowbarSettings result = *this;
	if (usable) {
		result = onFile;
		result.Take(*this, which);
	}
	status_t status = B_OK;
	if (!usable || result.Differences(onFile) != 0)
		status = result.Write();
	if (written != NULL)
		*written = status == B_OK ? result : onFile;
	return status;
}

uint32 CGlowbarSettings::Differences(const CGlowbarSettings& other) const
{
	uint32 differences = 0;
	if (fDisplayWidth != other.fDisplayWidth || fDisplayHeight != other.fDisplayHeight)
		differences |= kSettingSize;
	if (fSerialDevice != other.fSerialDevice)
		differences |= kSettingPort;
	if (fDisplaySongInfo != other.fDisplaySongInfo)
		differences |= kSettingTitle;
	if (fSerialSpeed != other.fSerialSpeed)
		differences |= kSettingSpeed;
	return differences;
}

void CGlowbarSettings::Take(const CGlowbarSettings& other, uint32 which)
{
	if ((which & kSettingSize) != 0) {
		fDisplayWidth = other.fDisplayWidth;
		fDisplayHeight = other.fDisplayHeight;
	}
	if ((which & kSettingPort) != 0)
		fSerialDevice = other.fSerialDevice;
	if ((which & kSettingTitle) != 0)
		fDisplaySongInfo = other.fDisplaySongInfo;
	if ((which & kSettingSpeed) != 0)
		fSerialSpeed = other.fSerialSpeed;
}
