// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/sdk/VisualizationPlugin.h>

#include <memory>
#include <string>

// A visualization add-on loaded from its shared object, driven in the order plug-ins expect:
// NewPlugin on load, then Init, Render per frame, Cleanup, and on destruction the plug-in's
// delete and only then dlclose, so none of its code is unmapped while it could still run.
class CVisualizationAddOn
{
public:
	// Loads path and makes its plug-in; on failure returns null and says why in error.
	static std::unique_ptr<CVisualizationAddOn> Load(const std::string& path, std::string& error);
	~CVisualizationAddOn();
	CVisualizationAddOn(const CVisualizationAddOn&) = delete;
	CVisualizationAddOn& operator=(const CVisualizationAddOn&) = delete;

	const std::string& Path() const { return fPath; }
	const char* Name() const { return fPlugin->fName; }

	bool Init();
	// Stops a plug-in that was initialised; does nothing otherwise.
	void Cleanup();
	void SongInfo(const SongInfoStruct& song)
	{
		SongInfoStruct copy = song;
		fPlugin->SongInfo(&copy);
	}
	bool Render(const VisAudioInfoStruct& frame) { return fPlugin->Render(&frame); }
	bool HasPrefs() { return fPlugin->Prefs(true); }
	bool ShowPrefs() { return fPlugin->Prefs(false); }
	bool HasAbout() { return fPlugin->About(true); }
	bool ShowAbout() { return fPlugin->About(false); }

private:
	CVisualizationAddOn(void* image, VisualizationPlugin* plugin, std::string path);

	void* fImage;
	VisualizationPlugin* fPlugin;
	std::string fPath;
	bool fInitialised = false;
};

// The add-on the player loads when none is named: vis_Glowbar.so beside the player's
// executable, else the one in the installed library folder.
std::string default_addon_path();
