// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on's one export: the player creates its plug-in objects here.

#include <addon/plugin/GlowbarPlugin.h>

extern "C" VisualizationPlugin* NewPlugin(int32* interfaceVersion)
{
	*interfaceVersion = kVisPluginInterfaceVersion;
	return new CGlowbar_Plugin;
}
