// SPDX-License-Identifier: GPL-2.0-or-later

#include "NewestSamples.h"

#include <algorithm>

// Keeps interleaved samples in one vector whose unread part begins at fStart. Append adds at the
// end and moves fStart past the oldest excess, while Take copies from fStart and moves it on;
// neither locks, so calls from several threads need the caller's own lock.
CNewestSamples::CNewestSamples(int32 channels, int32 mostFrames)
    : fChannels(channels), fMostSamples(size_t(mostFrames) * size_t(channels))
{
	fSamples.reserve(2 * fMostSamples);
}

void CNewestSamples::Append(const float* samples, int64 frames)
{
	size_t count = size_t(frames) * fChannels;
	if (count >= fMostSamples) {
		samples += count - fMostSamples;
		count = fMostSamples;
		fSamples.clear();
		fStart = 0;
	}
	const size_t kept = fSamples.size() - fStart;
	// With a limit of 8 samples, 6 kept and 4 coming, fStart moves on by 2.
	if (kept + count > fMostSamples)
		fStart += kept + count - fMostSamples;
	// Moved down only now and then, so that appending stays cheap.
	if (fStart > 0 && fSamples.size() + count > fSamples.capacity()) {
		fSamples.erase(fSamples.begin(), fSamples.begin() + ptrdiff_t(fStart));
		fStart = 0;
	}
	fSamples.insert(fSamples.end(), samples, samples + count);
}

bool CNewestSamples::Take(float* samples, int64 frames)
{
	const size_t count = size_t(frames) * fChannels;
	if (fSamples.size() - fStart < count)
		return false;
	std::copy_n(fSamples.begin() + ptrdiff_t(fStart), count, samples);
	fStart += count;
	if (fStart == fSamples.size())
		Clear();
	return true;
}

void CNewestSamples::Clear()
{
	fSamples.clear();
	fStart = 0;
}
