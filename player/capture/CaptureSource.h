// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/capture/NewestSamples.h>
#include <player/capture/PcmFormat.h>

#include <player/engine/AudioSource.h>

#include <string>
#include <vector>

// Live sound captured as raw PCM, as the player reads it: endless, each Read the oldest of the
// newest sound kept. Read waits for a frame's worth while sound comes; once none has come for
// kStallTime it gives silence at the pace it would have been heard, so the bars fall and the
// player's thread does not spin, and sound that comes again is read at once.
class CCaptureSource : public IAudioSource
{
public:
	// Senders send a few times a second at least while they play.
	static constexpr bigtime_t kStallTime = 250000;
	// What is kept of a burst, or of what piled up while the player fell behind.
	static constexpr bigtime_t kKeptTime = 100000;

	int32 SampleRate() const override { return fFormat.rate; }
	int32 Channels() const override { return fFormat.channels; }
	int64 FrameCount() const override { return -1; }
	// The title comes from whatever is followed; raw sound has none.
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) final;

protected:
	explicit CCaptureSource(const pcm_format& format);

	// Waits at most timeoutMs for sound and takes what there is, handing it to Captured.
	virtual void ReadAvailable(int timeoutMs) = 0;
	// frames whole frames in the source's format.
	void Captured(const uint8* bytes, size_t frames);

	const pcm_format fFormat;

private:
	const std::string fTitle;
	std::vector<float> fConverted;
	CNewestSamples fSamples;
	bigtime_t fLastSound = -1;
	bigtime_t fSilenceUntil = 0;
};
