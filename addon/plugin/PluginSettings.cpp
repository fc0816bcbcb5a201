// The plug-in's settings: read once by the constructor, written once by the destructor, when
// no other thread of the plug-in runs.

#include <addon/plugin/GlowbarPlugin.h>

#include <settings/GlowbarSettings.h>

void CGlowbar_Plugin::ReadSettings()
{
	CGlowbarSettings settings;
	settings.Read();
	fDisplayWidth = settings.fDisplayWidth;
	fDisplayHeight = settings.fDisplayHeight;
	fSerialDevice = settings.fSerialDevice;
	fDisplaySongInfo = settings.fDisplaySongInfo;
	fSerialSpeed = settings.fSerialSpeed;
}

void CGlowbar_Plugin::WriteSettings()
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = fDisplayWidth;
	settings.fDisplayHeight = fDisplayHeight;
	settings.fSerialDevice = fSerialDevice;
	settings.fDisplaySongInfo = fDisplaySongInfo;
	settings.fSerialSpeed = fSerialSpeed;
	settings.Write();
}
