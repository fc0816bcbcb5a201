// SPDX-License-Identifier: GPL-2.0-or-later

#include "CaptureSource.h"

#include <OS.h>

#include <algorithm>

CCaptureSource::CCaptureSource(const pcm_format& format)
    : fFormat(format), fSamples(format.channels, int32(format.rate * kKeptTime / 1000000))
{
}

void CCaptureSource::Captured(const uint8* bytes, size_t frames)
{
	fLastSound = system_time();
	const size_t count = frames * size_t(fFormat.channels);
	if (fConverted.size() < count)
		fConverted.resize(count);
	fFormat.ToFloat(bytes, count, fConverted.data());
	fSamples.Append(fConverted.data(), int64(frames));
}

int64 CCaptureSource::Read(float* samples, int64 frames)
{
	const bigtime_t start = system_time();
	const bigtime_t duration = frames * 1000000 / fFormat.rate;
	const bigtime_t deadline = fLastSound >= 0 && start - fLastSound < kStallTime
	                               ? fLastSound + kStallTime
	                               : std::max(fSilenceUntil, start) + duration;
	int timeoutMs = 0;
	while (true) {
		ReadAvailable(timeoutMs);
		if (fSamples.Take(samples, frames))
			return frames;
		const bigtime_t left = deadline - system_time();
		if (left <= 0)
			break;
		timeoutMs = int((left + 999) / 1000);
	}
	std::fill_n(samples, size_t(frames) * size_t(fFormat.channels), 0.0f);
	fSilenceUntil = deadline;
	return frames;
}
