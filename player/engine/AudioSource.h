// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>

// Where the player's audio comes from: a file, the demo track, later the desktop's sound. The
// player reads interleaved float frames (-1..1) from it in its own thread.
class IAudioSource
{
public:
	virtual ~IAudioSource() = default;

	virtual int32 SampleRate() const = 0;
	virtual int32 Channels() const = 0;
	// Length in frames; -1 when unknown or endless.
	virtual int64 FrameCount() const = 0;
	// The title the player serves while this source is heard.
	virtual const std::string& Title() const = 0;
	// Reads up to frames interleaved frames into samples; returns the number read, 0 at the
	// end (or on a read error, which ends the track).
	virtual int64 Read(float* samples, int64 frames) = 0;
};
