// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <vector>

// Samples captured but not yet read, of which only the newest count: a reader that fell behind
// (or a writer that sent a burst) loses the oldest, so what is read next is what is heard now.
class CNewestSamples
{
public:
	// Keeps at most mostFrames frames of channels samples each.
	CNewestSamples(int32 channels, int32 mostFrames);

	int32 Channels() const { return fChannels; }
	int64 Frames() const { return int64(fSamples.size() - fStart) / fChannels; }
	// Appends whole frames, dropping the oldest beyond the limit.
	void Append(const float* samples, int64 frames);
	// Moves the oldest frames kept into samples; false, taking nothing, when fewer are there.
	bool Take(float* samples, int64 frames);
	void Clear();

private:
	const int32 fChannels;
	const size_t fMostSamples;
	std::vector<float> fSamples;
	size_t fStart = 0; // samples before it are read already
};
