// The plug-in's settings, in the one form the settings file and the preferences window
// share.

#include <addon/plugin/GlowbarPlugin.h>

#include <settings/GlowbarSettings.h>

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
