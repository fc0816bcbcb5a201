// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/AudioSource.h>

// The built-in demo track: a minute of synthesised music at 44.1 kHz stereo, with a kick
// drum, a bass line, chords, an arpeggio climbing over four octaves and hi-hats, so that every
// band of the spectrum moves at some time. Each frame is a function of its position alone.
class CDemoSource : public IAudioSource
{
public:
	static constexpr int32 kSampleRate = 44100;
	static constexpr int32 kChannels = 2;
	static constexpr int64 kFrameCount = int64(kSampleRate) * 60;

	int32 SampleRate() const override { return kSampleRate; }
	int32 Channels() const override { return kChannels; }
	int64 FrameCount() const override { return kFrameCount; }
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override;

private:
	std::string fTitle = "Glowbar demo";
	int64 fPosition = 0;
};
