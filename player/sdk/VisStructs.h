// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The records the player hands its visualization plug-ins. VisAudioInfoStruct's channel count
// and spectrum pointer sit where add-ons built for the player expect them.

#include <SupportDefs.h>

#include <cstddef>

// One spectrum frame: kVisSpectrumBands bytes (0-255) per channel, the channels one after
// another, so band b of channel c is spectrum[c * kVisSpectrumBands + b].
enum
{
	kVisSpectrumBands = 76
};

struct VisAudioInfoStruct
{
	bigtime_t time;        // play position of the frame, in microseconds
	int64 frame;           // frame number since the song started
	int32 channels;        // channel count of the spectrum
	int32 bands;           // bands per channel, kVisSpectrumBands
	const uint8* spectrum; // channels * kVisSpectrumBands bytes
};

static_assert(offsetof(VisAudioInfoStruct, channels) == 16);
static_assert(offsetof(VisAudioInfoStruct, spectrum) == 24);

// The song that starts playing.
struct SongInfoStruct
{
	const char* title; // NUL-terminated, never NULL
	const char* path;  // the file played, empty for the demo track
	bigtime_t length;  // in microseconds, 0 when unknown
};

// A window area the player lends a plug-in that draws on screen.
struct VisGUIInfoStruct
{
	void* bits;   // 32-bit pixels, rows of bytesPerRow bytes
	int32 width;  // in pixels
	int32 height; // in pixels
	int32 bytesPerRow;
};
