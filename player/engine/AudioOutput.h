// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <memory>
#include <string>

// Where the player's audio goes, and the clock that says how much of it has been heard. The
// player writes ahead of the listener and shows each spectrum frame once its audio is heard.
// All calls come from the player's thread.
class IAudioOutput
{
public:
	virtual ~IAudioOutput() = default;

	// Starts a track of this format, dropping anything still queued.
	virtual status_t Begin(int32 sampleRate, int32 channels) = 0;
	virtual void Write(const float* samples, int32 frames) = 0;
	// Frames of the current track that the listener has heard.
	virtual int64 HeardFrames() = 0;
	virtual void SetPaused(bool paused) = 0;
};

// No sound: the frames count as heard as the system clock moves on, as if a device played
// them.
class CSilentOutput : public IAudioOutput
{
public:
	status_t Begin(int32 sampleRate, int32 channels) override;
	void Write(const float*, int32 frames) override { fWritten += frames; }
	int64 HeardFrames() override;
	void SetPaused(bool paused) override;

private:
	bigtime_t PlayingTime() const;

	int32 fSampleRate = 0;
	int64 fWritten = 0;
	bigtime_t fStart = 0;
	bigtime_t fPausedAt = -1;
	bigtime_t fPausedTotal = 0;
};

// The sound device through SDL, or the silent clock when muted or when no device can be
// opened (said on stderr when verbose).
std::unique_ptr<IAudioOutput> open_audio_output(bool mute, bool verbose);
