// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The base of every visualization plug-in the player loads. The data fields and the order of
// the virtual slots are fixed by the player's plug-in interface.

#include <player/sdk/VisStructs.h>

class VisualizationPlugin
{
public:
	explicit VisualizationPlugin(const char* name)
	    : fName(name), fMenuName(name), fReserved(0), fReservedFlag(0)
	{
	}
	virtual ~VisualizationPlugin() {}

	virtual bool Init() = 0;
	virtual void Cleanup() = 0;
	virtual bool About(bool question) = 0;
	virtual bool Prefs(bool question) = 0;
	virtual uint32 GetFlags() = 0;
	virtual void SongInfo(SongInfoStruct* song) = 0;
	virtual bool Render(const VisAudioInfoStruct* frame) = 0;
	virtual bool Draw(VisGUIInfoStruct*) { return false; }

	const char* fName;     // shown in the player's plug-in list
	const char* fMenuName; // shown in the player's menus
	int32 fReserved;
	uint8 fReservedFlag;
};

// The one symbol an add-on exports. It stores the plug-in interface version it was built for
// (kVisPluginInterfaceVersion) and returns a new plug-in object, which the player deletes.
enum
{
	kVisPluginInterfaceVersion = 1
};

#define VIS_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" VIS_PLUGIN_EXPORT VisualizationPlugin* NewPlugin(int32* interfaceVersion);

typedef VisualizationPlugin* (*new_plugin_func)(int32* interfaceVersion);

#define VIS_NEW_PLUGIN_SYMBOL "NewPlugin"
