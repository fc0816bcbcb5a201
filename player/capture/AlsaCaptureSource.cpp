// SPDX-License-Identifier: GPL-2.0-or-later

#include "AlsaCaptureSource.h"

#include <OS.h>
#include <TerminalText.h>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>

namespace {

// The player's preference; a device that has another rate is recorded at its own.
constexpr unsigned kWantedRate = 48000;
constexpr unsigned kWantedChannels = 2;
// Room for a burst of the device's own: what ALSA holds while the player is busy.
constexpr unsigned kBufferTimeUs = 200000;
// How often the device hands over what it recorded: about the player's frame rate.
constexpr unsigned kPeriodTimeUs = 20000;
// Frames taken from the device in one read.
constexpr snd_pcm_uframes_t kReadFrames = 4096;
// The reads of one look at most: a device that always has more (a plug-in reading a file) still
// lets the player hand over frames and see its controls.
constexpr int32 kMostReads = 16;

std::string failure(const std::string& device, const std::string& what, int error)
{
	return "cannot record from ALSA's '" + device + "': " + what + ": " + snd_strerror(error);
}

// Sets the device up to record in a format the player reads, the one in wanted when given;
// returns it in format.
int set_up(snd_pcm_t* pcm, const pcm_format* wanted, pcm_format& format, std::string& what)
{
	const auto refuse = [&what](const char* why, int error) {
		what = why;
		return error;
	};
	snd_pcm_hw_params_t* hardware;
	snd_pcm_hw_params_alloca(&hardware);
	int error = snd_pcm_hw_params_any(pcm, hardware);
	if (error < 0)
		return refuse("it has no configuration", error);
	if ((error = snd_pcm_hw_params_set_access(pcm, hardware, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0)
		return refuse("it cannot give interleaved frames", error);
	struct Encoding
	{
		snd_pcm_format_t alsa;
		pcm_format::Encoding ours;
	};
	const Encoding kEncodings[] = {
	    {SND_PCM_FORMAT_FLOAT_LE, pcm_format::Encoding::Float32},
	    {SND_PCM_FORMAT_S32_LE, pcm_format::Encoding::Signed32},
	    {SND_PCM_FORMAT_S24_LE, pcm_format::Encoding::Signed24In32},
	    {SND_PCM_FORMAT_S16_LE, pcm_format::Encoding::Signed16},
	};
	error = -EINVAL;
	for (const Encoding& encoding : kEncodings) {
		if ((wanted == nullptr || wanted->encoding == encoding.ours) &&
		    snd_pcm_hw_params_test_format(pcm, hardware, encoding.alsa) == 0) {
			error = snd_pcm_hw_params_set_format(pcm, hardware, encoding.alsa);
			format.encoding = encoding.ours;
			break;
		}
	}
	if (error < 0)
		return refuse("it has no sample format of 16, 24 or 32 bits or float", error);
	unsigned channels = wanted != nullptr ? unsigned(wanted->channels) : kWantedChannels;
	if ((error = snd_pcm_hw_params_set_channels_near(pcm, hardware, &channels)) < 0 ||
	    channels < 1 || channels > unsigned(pcm_format::kMostChannels))
		return refuse("it records no 1-8 channels", error < 0 ? error : -EINVAL);
	unsigned rate = wanted != nullptr ? unsigned(wanted->rate) : kWantedRate;
	if ((error = snd_pcm_hw_params_set_rate_near(pcm, hardware, &rate, nullptr)) < 0 ||
	    rate < unsigned(pcm_format::kLowestRate) || rate > unsigned(pcm_format::kHighestRate))
		return refuse("it records at no rate of 8000-192000", error < 0 ? error : -EINVAL);
	unsigned bufferTime = kBufferTimeUs, periodTime = kPeriodTimeUs;
	snd_pcm_hw_params_set_buffer_time_near(pcm, hardware, &bufferTime, nullptr);
	snd_pcm_hw_params_set_period_time_near(pcm, hardware, &periodTime, nullptr);
	if ((error = snd_pcm_hw_params(pcm, hardware)) < 0)
		return refuse("it refuses the settings", error);
	format.channels = int32(channels);
	format.rate = int32(rate);
	if (wanted != nullptr && (format.rate != wanted->rate || format.channels != wanted->channels))
		return refuse("it came back with another rate or channel count", -EINVAL);
	// Capture starts at once, not at the first read: the wait for sound sees it come.
	if ((error = snd_pcm_start(pcm)) < 0)
		return refuse("it does not start", error);
	return 0;
}

snd_pcm_t* open_pcm(const std::string& device, const pcm_format* wanted, pcm_format& format,
                    std::string& error)
{
	snd_pcm_t* pcm = nullptr;
	int status = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
	if (status < 0) {
		error = failure(device, "cannot open it", status);
		return nullptr;
	}
	std::string what;
	if ((status = set_up(pcm, wanted, format, what)) < 0) {
		error = failure(device, what, status);
		snd_pcm_close(pcm);
		return nullptr;
	}
	return pcm;
}

} // namespace

std::unique_ptr<CAlsaCaptureSource> CAlsaCaptureSource::Open(const std::string& device,
                                                             std::string& error)
{
	pcm_format format;
	snd_pcm_t* pcm = open_pcm(device, nullptr, format, error);
	if (pcm == nullptr)
		return nullptr;
	return std::unique_ptr<CAlsaCaptureSource>(new CAlsaCaptureSource(device, pcm, format));
}

std::vector<CAlsaCaptureSource::PcmEntry> CAlsaCaptureSource::ListCapturePcms()
{
	std::vector<PcmEntry> found;
	void** hints = nullptr;
	if (snd_device_name_hint(-1, "pcm", &hints) < 0)
		return found;
	for (void** hint = hints; *hint != nullptr; hint++) {
		char* name = snd_device_name_get_hint(*hint, "NAME");
		char* description = snd_device_name_get_hint(*hint, "DESC");
		char* direction = snd_device_name_get_hint(*hint, "IOID");
		// No direction: both.
		if (name != nullptr && (direction == nullptr || strcmp(direction, "Input") == 0)) {
			std::string text = description != nullptr ? description : "";
			std::replace(text.begin(), text.end(), '\n', ' ');
			found.push_back({name, text});
		}
		free(name);
		free(description);
		free(direction);
	}
	snd_device_name_free_hint(hints);
	return found;
}

CAlsaCaptureSource::CAlsaCaptureSource(const std::string& device, snd_pcm_t* pcm,
                                       const pcm_format& format)
    : CCaptureSource(format), fDevice(device), fPcm(pcm),
      fBytes(kReadFrames * size_t(format.FrameBytes()))
{
}

CAlsaCaptureSource::~CAlsaCaptureSource()
{
	if (fPcm != nullptr)
		snd_pcm_close(fPcm);
}

void CAlsaCaptureSource::ReadAvailable(int timeoutMs)
{
	if (fPcm == nullptr) {
		const bigtime_t now = system_time();
		if (now < fNextOpen) {
			snooze(std::min<bigtime_t>(bigtime_t(timeoutMs) * 1000, fNextOpen - now));
			return;
		}
		pcm_format format;
		std::string error;
		fPcm = open_pcm(fDevice, &fFormat, format, error);
		if (fPcm == nullptr) {
			fNextOpen = now + kRetryInterval;
			return;
		}
		fprintf(stderr, "glowbar-player: recording from ALSA's '%s' again\n",
		        terminal_text(fDevice).c_str());
		fGoneSaid = false;
	}
	const int ready = snd_pcm_wait(fPcm, timeoutMs);
	if (ready < 0) {
		Failed(ready);
		return;
	}
	if (ready == 0)
		return;
	for (int32 reads = 0; reads < kMostReads && fPcm != nullptr; reads++) {
		const snd_pcm_sframes_t got = snd_pcm_readi(fPcm, fBytes.data(), kReadFrames);
		if (got == -EAGAIN || got == 0)
			return;
		if (got < 0) {
			Failed(int(got));
			return;
		}
		Captured(fBytes.data(), size_t(got));
		if (snd_pcm_uframes_t(got) < kReadFrames)
			return;
	}
}

void CAlsaCaptureSource::Failed(int error)
{
	// An overrun, or a wake from suspend: the device goes on once prepared again.
	if ((error == -EPIPE || error == -ESTRPIPE) && snd_pcm_recover(fPcm, error, 1) == 0 &&
	    snd_pcm_start(fPcm) == 0)
		return;
	if (!fGoneSaid)
		fprintf(stderr, "glowbar-player: lost ALSA's '%s': %s; trying again every %d s\n",
		        terminal_text(fDevice).c_str(), snd_strerror(error), int(kRetryInterval / 1000000));
	fGoneSaid = true;
	snd_pcm_close(fPcm);
	fPcm = nullptr;
	fNextOpen = system_time() + kRetryInterval;
}
