// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The Glowbar visualization plug-in: spectrum bars, and optionally the song title, on a Matrix
// Orbital character LCD on a serial port, or on any display LCDd drives. A render thread paints
// the levels that the player's frames leave in fLevels, paced by the display.

#include <addon/plugin/PrefWindowList.h>

#include <settings/GlowbarSettings.h>
#include <settings/SettingsFileWatch.h>

#include <Locker.h>
#include <OS.h>
#include <String.h>
#include <player/sdk/VisualizationPlugin.h>

#include <atomic>
#include <mutex>

class ISerialDisplay;
class CTitleScroll;
class KvAmp_FrontEnd;

class CGlowbar_Plugin : public VisualizationPlugin
{
public:
	CGlowbar_Plugin();
	~CGlowbar_Plugin() override;

	CGlowbar_Plugin(const CGlowbar_Plugin&) = delete;
	CGlowbar_Plugin& operator=(const CGlowbar_Plugin&) = delete;

	bool Init() override;
	void Cleanup() override;
	bool About(bool question) override;
	bool Prefs(bool question) override;
	uint32 GetFlags() override;
	void SongInfo(SongInfoStruct* song) override;
	bool Render(const VisAudioInfoStruct* frame) override;

	// Both with fLock held. SetSerialDevice answers whether the device opened; a failure is
	// for the caller to show with ReportSerialError once it has let go of fLock.
	status_t SetSerialDevice(const char* deviceName);
	void SetDisplayWidth(int8 columns);
	// Tells the user that the device could not be opened, and waits for the answer. Without
	// fLock: frames go on meanwhile.
	static void ReportSerialError(const char* deviceName, status_t status);

	// The preferences window's OK: applies the settings in `which` (kSetting... bits, what the
	// user changed there), opens the port again and saves them. Without fLock.
	void ApplyChoice(const CGlowbarSettings& chosen, uint32 which);

private:
	friend class CPluginPrefView;

	// The settings, copied to and from the form their file and the preferences hold them
	// in. With fLock held, or while no other thread of the plug-in runs. With openDisplay,
	// SetSettings also opens the device they name (keeping its name only when it opens, and
	// answering whether it did) and sizes the levels for their width.
	CGlowbarSettings Settings() const;
	status_t SetSettings(const CGlowbarSettings& settings, bool openDisplay);

	void ReadSettings();
	void WriteSettings();
	// Applies the settings in `which`, with fLock held, as OK and a change of the file do. The
	// port is opened again when `reopen` says so or the port or its speed changed; its name and
	// the result of opening it are left in `device` and returned.
	status_t ApplySettings(const CGlowbarSettings& settings, uint32 which, bool reopen,
	                       BString* device);
	// Takes what another program changed in the settings file; in the watch's thread.
	void TakeSettingsFileChange();
	// Saves what the window changed over the file as it is now; with fSettingsFileLock held.
	void SaveWindowChanges();

	void StartFrontEnd();
	void StopFrontEnd();

	static int32 ThreadStartFunc(void* plugin);
	void AsyncRender();
	bool DisplayGone();
	// Says on standard error that the display went away or is there again; with fLock held.
	void SayDisplayChange(bool gone);
	void WaitForReopen();
	void ReopenDisplay();
	void FollowDisplaySize();
	void ResizeLevels(int32 columns);
	bigtime_t DrawFrame(CTitleScroll& scroll);
	void DrawBars(int32 firstRow);
	bool TakeNewInfo();
	void DrawTitle(CTitleScroll& scroll);

	BLocker fLock;
	BString fSerialDevice;           // guarded by fLock
	BString fDisplayDevice;          // what fDisplay was opened with, guarded by fLock
	thread_id fRenderThread;         // written by Init under fLock, by Cleanup without it
	std::atomic<bool> fQuitRender;   // read by the render thread between frames
	ISerialDisplay* fDisplay;        // guarded by fLock, with every call on it
	KvAmp_FrontEnd* fFrontEnd;       // guarded by fLock
	bool fDisplaySongInfo;           // guarded by fLock
	int32 fSerialSpeed;              // bits per second of the module's line, guarded by fLock
	const bigtime_t fScrollInterval; // of the title requests and of the title's steps
	// The settings' size, which the settings file keeps.
	int8 fDisplayWidth;  // guarded by fLock
	int8 fDisplayHeight; // guarded by fLock
	// The size drawn: the display's own while it reports one (LCDd's), else the settings'.
	int32 fDrawnWidth;            // guarded by fLock
	int32 fDrawnHeight;           // guarded by fLock
	uint8* fLevels;               // fDrawnWidth entries, guarded by fLock
	CPrefWindowList fPrefWindows; // closed before the plug-in stops or goes away

	// The settings file's reading and writing in this run, one at a time; taken before fLock.
	std::mutex fSettingsFileLock;
	CGlowbarSettings fFileSettings; // the file as last read or written; guarded by fLock
	// The settings the window changed since the file last did: written over the file when it
	// is saved, and no other. Guarded by fLock.
	uint32 fWindowChanges;
	CSettingsFileWatch fSettingsWatch; // runs from Init to Cleanup
};
