// SPDX-License-Identifier: GPL-2.0-or-later

#include "GlowbarPlugin.h"

#include <addon/display/DisplayForPort.h>
#include <addon/display/StartUpSequence.h>
#include <addon/plugin/BandReduction.h>
#include <settings/GlowbarSettings.h>

#include <Alert.h>
#include <Autolock.h>
#include <Errors.h>
#include <addon/frontend/KvAmp_FrontEnd.h>

#include <module/ModuleSpeeds.h>

namespace {

const char* const kPluginName = "Glowbar";

} // namespace

CGlowbar_Plugin::CGlowbar_Plugin()
    : VisualizationPlugin(kPluginName), fLock(), fSerialDevice(), fRenderThread(-1),
      fQuitRender(false), fDisplay(NULL), fFrontEnd(NULL), fDisplaySongInfo(false),
      fSerialSpeed(kDefaultModuleSpeed), fScrollInterval(500000), fDisplayWidth(0),
      fDisplayHeight(0), fDrawnWidth(0), fDrawnHeight(0), fLevels(NULL), fWindowChanges(0)
{
	ReadSettings();
}

CGlowbar_Plugin::~CGlowbar_Plugin()
{
	// Before anything a window's OK or a change of the file touches goes away, and without
	// fLock, which both take.
	fPrefWindows.CloseAll();
	fSettingsWatch.Stop();
	if (fRenderThread >= 0) {
		fQuitRender = true;
		status_t exitValue;
		wait_for_thread(fRenderThread, &exitValue);
	}
	delete fDisplay;
	delete[] fLevels;
	if (fFrontEnd != NULL) {
		StopFrontEnd();
		delete fFrontEnd;
	}
	WriteSettings();
}

bool CGlowbar_Plugin::Init()
{
	CGlowbarSettings settings;
	status_t opened = B_OK;
	bool started;
	{
		BAutolock lock(fLock);
		if (fDisplay == NULL) {
			settings = Settings();
			opened = SetSettings(settings, true);
		}
		StartFrontEnd();
		if (fRenderThread < 0) {
			fRenderThread =
			    spawn_thread(ThreadStartFunc, "LCDRenderThread", B_NORMAL_PRIORITY, this);
			if (fRenderThread >= 0)
				resume_thread(fRenderThread);
		}
		// Settings changed by another program while the plug-in runs are taken as they come.
		fSettingsWatch.Start([this] { TakeSettingsFileChange(); });
		// Worked out under the lock: the preferences window may replace fDisplay at any time.
		started = fDisplay != NULL && fDisplay->InitCheck() == B_OK && fRenderThread >= 0;
	}
	if (opened != B_OK)
		ReportSerialError(settings.fSerialDevice.String(), opened);
	return started;
}

void CGlowbar_Plugin::Cleanup()
{
	// Without fLock, which a window's OK and a change of the file take.
	fPrefWindows.CloseAll();
	fSettingsWatch.Stop();
	// Joined without fLock: the render thread takes it in every frame.
	if (fRenderThread >= 0) {
		fQuitRender = true;
		status_t exitValue;
		wait_for_thread(fRenderThread, &exitValue);
		fRenderThread = -1;
		fQuitRender = false;
	}
	BAutolock lock(fLock);
	if (fFrontEnd != NULL)
		StopFrontEnd();
	if (fDisplay != NULL)
		fDisplay->Clear();
}

void CGlowbar_Plugin::StartFrontEnd()
{
	if (fFrontEnd == NULL)
		fFrontEnd = new KvAmp_FrontEnd(true, fScrollInterval);
	fFrontEnd->fPriority = B_DISPLAY_PRIORITY;
	fFrontEnd->fReceiver->fLaunchHost = true;
	// The front end follows one thread: a thread still running from an earlier Init carries
	// on, and a spawn that fails leaves fExited set so that a later Abort does not wait.
	fFrontEnd->Start("Kv-Amp FrontEnd", B_DISPLAY_PRIORITY);
}

void CGlowbar_Plugin::StopFrontEnd()
{
	fFrontEnd->Abort();
	// Joined as well, so the thread is past the add-on's code before the add-on can be unloaded.
	if (fFrontEnd->fThread >= 0) {
		status_t exitValue;
		wait_for_thread(fFrontEnd->fThread, &exitValue);
		fFrontEnd->fThread = -1;
	}
}

bool CGlowbar_Plugin::Render(const VisAudioInfoStruct* frame)
{
	BAutolock lock(fLock);
	if (fDisplay == NULL)
		return false;
	reduce_spectrum(*frame, fLevels, fDrawnWidth);
	return true;
}

uint32 CGlowbar_Plugin::GetFlags()
{
	return 1;
}

void CGlowbar_Plugin::SongInfo(SongInfoStruct*)
{
	// The title comes from the player's FrontEnd interface instead.
}

status_t CGlowbar_Plugin::SetSerialDevice(const char* deviceName)
{
	delete fDisplay;
	fDisplay = new_display_for_port(deviceName, module_data_rate(fSerialSpeed));
	fDisplayDevice = deviceName;
	const status_t status = fDisplay->Init(deviceName);
	if (status == B_OK) {
		send_start_up_sequence(*fDisplay);
		fSerialDevice = deviceName;
		return B_OK;
	}
	return status;
}

void CGlowbar_Plugin::ReportSerialError(const char* deviceName, status_t status)
{
	BString text;
	text << "Can't open serial device '" << deviceName << "'\n"
	     << "Reason: " << status_text(status);
	BAlert* alert =
	    new BAlert("SerialError", text.String(), "OK", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

void CGlowbar_Plugin::SetDisplayWidth(int8 columns)
{
	fDisplayWidth = columns;
	ResizeLevels(columns);
}

void CGlowbar_Plugin::ResizeLevels(int32 columns)
{
	delete[] fLevels;
	fDrawnWidth = columns;
	fLevels = new uint8[columns > 0 ? columns : 0]();
}
