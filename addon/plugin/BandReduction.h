// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The reduction of a spectrum frame to one bar level per display column.

#include <SupportDefs.h>
#include <player/sdk/VisStructs.h>

// Folds a frame into `levels` (one per column): each level rises at once to the mean of its
// column's bands over all channels and falls by at most kLevelFall a frame. The columns share
// 76 div width bands each; the bands beyond width x step are not used. A frame without
// channels, or a width for which no band is left, empties every column.
void reduce_spectrum(const VisAudioInfoStruct& frame, uint8* levels, int32 width);

enum
{
	kLevelFall = 5
};
