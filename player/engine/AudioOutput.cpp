// SPDX-License-Identifier: GPL-2.0-or-later

#include "AudioOutput.h"

#include <OS.h>

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>

status_t CSilentOutput::Begin(int32 sampleRate, int32)
{
	fSampleRate = sampleRate;
	fWritten = 0;
	fStart = system_time();
	fPausedTotal = 0;
	if (fPausedAt >= 0)
		fPausedAt = fStart;
	return B_OK;
}

bigtime_t CSilentOutput::PlayingTime() const
{
	const bigtime_t now = fPausedAt >= 0 ? fPausedAt : system_time();
	return now - fStart - fPausedTotal;
}

int64 CSilentOutput::HeardFrames()
{
	return std::min(fWritten, PlayingTime() * fSampleRate / 1000000);
}

void CSilentOutput::SetPaused(bool paused)
{
	if (paused && fPausedAt < 0)
		fPausedAt = system_time();
	else if (!paused && fPausedAt >= 0) {
		fPausedTotal += system_time() - fPausedAt;
		fPausedAt = -1;
	}
}

namespace {

// ALSA writes its own complaints to stderr when it finds no card, over the terminal picture;
// SDL's error text says the same once, when the player is verbose.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Audio heard through SDL's queue: what has been written, minus what is still queued, minus
// the device's own buffer, which has been taken from the queue but not yet played.
class CSdlOutput : public IAudioOutput
{
public:
	~CSdlOutput() override
	{
		Close();
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}

	status_t Begin(int32 sampleRate, int32 channels) override
	{
		Close();
		SDL_AudioSpec wanted{};
		wanted.freq = sampleRate;
		wanted.format = AUDIO_F32SYS;
		wanted.channels = uint8(channels);
		wanted.samples = 1024;
		SDL_AudioSpec obtained{};
		// No changes allowed: SDL converts our format to the device's itself.
		fDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
		if (fDevice == 0)
			return B_ERROR;
		fFrameBytes = int32(sizeof(float)) * channels;
		fDeviceBufferFrames = int64(obtained.samples) * sampleRate / obtained.freq;
		fSampleRate = sampleRate;
		fWritten = 0;
		fLastQueued = -1;
		SDL_PauseAudioDevice(fDevice, fPaused ? 1 : 0);
		return B_OK;
	}

	void Write(const float* samples, int32 frames) override
	{
		SDL_QueueAudio(fDevice, samples, uint32(frames) * fFrameBytes);
		fWritten += frames;
	}

	// The queue shrinks a device buffer at a time; in between, the clock runs on system time,
	// so frames keep their own pace instead of arriving in bursts.
	int64 HeardFrames() override
	{
		const int64 queued = SDL_GetQueuedAudioSize(fDevice) / fFrameBytes;
		const bigtime_t now = system_time();
		if (queued != fLastQueued) {
			fLastQueued = queued;
			fLastTaken = now;
		}
		int64 sinceTaken = 0;
		if (!fPaused && queued > 0)
			sinceTaken = std::min(fDeviceBufferFrames, (now - fLastTaken) * fSampleRate / 1000000);
		return std::clamp<int64>(fWritten - queued - fDeviceBufferFrames + sinceTaken, 0, fWritten);
	}

	void SetPaused(bool paused) override
	{
		fPaused = paused;
		SDL_PauseAudioDevice(fDevice, paused ? 1 : 0);
	}

private:
	void Close()
	{
		if (fDevice != 0)
			SDL_CloseAudioDevice(fDevice);
		fDevice = 0;
	}

	SDL_AudioDeviceID fDevice = 0;
	int32 fFrameBytes = 1;
	int32 fSampleRate = 1;
	int64 fDeviceBufferFrames = 0;
	int64 fWritten = 0;
	int64 fLastQueued = -1;
	bigtime_t fLastTaken = 0;
	bool fPaused = false;
};

// Said once, whether or not the user asked for details: a player that makes no sound should
// say why. The detail is SDL's reason.
void report_silence(bool verbose)
{
	if (verbose)
		fprintf(stderr, "glowbar-player: no sound device (%s), playing silently\n", SDL_GetError());
	else
		fprintf(stderr, "glowbar-player: no sound device, playing silently\n");
}

// Falls back to the silent clock, for good, once the device cannot play a track.
class CDeviceOrSilentOutput : public IAudioOutput
{
public:
	explicit CDeviceOrSilentOutput(bool verbose) : fVerbose(verbose) {}

	status_t Begin(int32 sampleRate, int32 channels) override
	{
		if (fCurrent == &fDevice && fDevice.Begin(sampleRate, channels) != B_OK) {
			report_silence(fVerbose);
			fCurrent = &fSilent;
		}
		if (fCurrent == &fSilent)
			fSilent.Begin(sampleRate, channels);
		return B_OK;
	}
	void Write(const float* samples, int32 frames) override { fCurrent->Write(samples, frames); }
	int64 HeardFrames() override { return fCurrent->HeardFrames(); }
	void SetPaused(bool paused) override
	{
		fDevice.SetPaused(paused);
		fSilent.SetPaused(paused);
	}

private:
	bool fVerbose;
	CSdlOutput fDevice;
	CSilentOutput fSilent;
	IAudioOutput* fCurrent = &fDevice;
};

} // namespace

std::unique_ptr<IAudioOutput> open_audio_output(bool mute, bool verbose)
{
	if (!mute) {
		snd_lib_error_set_handler(ignore_alsa_error);
		if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
			return std::make_unique<CDeviceOrSilentOutput>(verbose);
		report_silence(verbose);
	}
	return std::make_unique<CSilentOutput>();
}
