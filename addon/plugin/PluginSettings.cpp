// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in's settings, in the one form the settings file and the preferences window share:
// read by the constructor, then taken again whenever another program changes the file while
// the plug-in runs, and saved on the window's OK and by the destructor. A save writes only what
// the window changed: a change made meanwhile with glowbar-settings stays, and one made in the
// window is never undone by the file's older content.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <settings/GlowbarSettings.h>

#include <Autolock.h>
#include <Path.h>

CGlowbarSettings CGlowbar_Plugin::Settings() const
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = fDisplayWidth;
	settings.fDisplayHeight = fDisplayHeight;
	settings.fSerialDevice = fSerialDevice;
	settings.fDisplaySongInfo = fDisplaySongInfo;
	settings.fSerialSpeed = fSerialSpeed;
	return settings;
}

status_t CGlowbar_Plugin::SetSettings(const CGlowbarSettings& settings, bool openDisplay)
{
	fDisplayHeight = settings.fDisplayHeight;
	fDisplaySongInfo = settings.fDisplaySongInfo;
	fSerialSpeed = settings.fSerialSpeed;
	if (!openDisplay) {
		fDisplayWidth = settings.fDisplayWidth;
		fSerialDevice = settings.fSerialDevice;
		return B_OK;
	}
	SetDisplayWidth(settings.fDisplayWidth);
	return SetSerialDevice(settings.fSerialDevice.String());
}

void CGlowbar_Plugin::ReadSettings()
{
	BPath path;
	CGlowbarSettings::GetPath(&path);
	// Seen before it is read: a change that comes in between is taken as one.
	fSettingsWatch.Watch(path.Path() != NULL ? path.Path() : "");
	fFileSettings.Read();
	// The device opens in Init.
	SetSettings(fFileSettings, false);
}

void CGlowbar_Plugin::WriteSettings()
{
	std::lock_guard fileLock(fSettingsFileLock);
	// A change of the file that the watch had not seen yet wins over the window's older one.
	CGlowbarSettings now;
	if (fSettingsWatch.Changed() && now.Read() == B_OK) {
		fWindowChanges &= ~fFileSettings.Differences(now);
		fFileSettings = now;
	}
	SaveWindowChanges();
}

status_t CGlowbar_Plugin::ApplySettings(const CGlowbarSettings& settings, uint32 which, bool reopen,
                                        BString* device)
{
	const CGlowbarSettings before = Settings();
	CGlowbarSettings after = before;
	after.Take(settings, which);
	*device = after.fSerialDevice;
	const uint32 changed = before.Differences(after);
	if (reopen || (changed & (kSettingPort | kSettingSpeed)) != 0)
		return SetSettings(after, true);
	if ((changed & kSettingSize) != 0)
		SetDisplayWidth(after.fDisplayWidth);
	SetSettings(after, false);
	// The same module on: what the old size or title row left on it goes.
	if (changed != 0 && fDisplay != NULL)
		fDisplay->Clear();
	return B_OK;
}

void CGlowbar_Plugin::ApplyChoice(const CGlowbarSettings& chosen, uint32 which)
{
	BString device;
	status_t opened;
	{
		std::lock_guard fileLock(fSettingsFileLock);
		{
			// One critical section, so a frame sees either all the old settings or all the new.
			BAutolock lock(fLock);
			opened = ApplySettings(chosen, which, true, &device);
			fWindowChanges |= which;
		}
		SaveWindowChanges();
	}
	if (opened != B_OK)
		ReportSerialError(device.String(), opened);
}

void CGlowbar_Plugin::TakeSettingsFileChange()
{
	BString device;
	status_t opened = B_OK;
	{
		std::lock_guard fileLock(fSettingsFileLock);
		CGlowbarSettings now;
		// A file removed or spoilt meanwhile changes nothing: the plug-in goes on as it is.
		if (now.Read() != B_OK)
			return;
		BAutolock lock(fLock);
		const uint32 changed = fFileSettings.Differences(now);
		fFileSettings = now;
		fWindowChanges &= ~changed;
		if (changed != 0)
			opened = ApplySettings(now, changed, false, &device);
	}
	if (opened != B_OK)
		ReportSerialError(device.String(), opened);
}

void CGlowbar_Plugin::SaveWindowChanges()
{
	CGlowbarSettings current;
	uint32 which;
	{
		BAutolock lock(fLock);
		current = Settings();
		which = fWindowChanges;
	}
	// Written without fLock: a save that waits for the disk holds no frame up.
	CGlowbarSettings written;
	const status_t status = current.WriteChanges(which, &written);
	BAutolock lock(fLock);
	fFileSettings = written;
	if (status == B_OK)
		fWindowChanges &= ~which;
}
