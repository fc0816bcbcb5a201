// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The player's analysis of its demo track fed to a plug-in in real time, as the player does.

#include <player/sdk/VisualizationPlugin.h>

#include <SupportDefs.h>

// Plays `playTime` µs of the demo track's spectrum into the plug-in; returns the time played.
bigtime_t play_demo(VisualizationPlugin& plugin, bigtime_t playTime);
