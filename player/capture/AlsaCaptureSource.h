// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/capture/CaptureSource.h>

#include <memory>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// The sound of an ALSA capture PCM (a loopback's capture side, a dsnoop, a line-in), with no
// sound server. An overrun (the player fell behind) is recovered and the newest sound read on; a
// device that goes away gives silence while it is opened again every kRetryInterval.
class CAlsaCaptureSource : public CCaptureSource
{
public:
	static constexpr bigtime_t kRetryInterval = 3000000;

	struct PcmEntry
	{
		std::string name;
		std::string description;
	};

	// On failure says why in error: "cannot record from ALSA's 'NAME': ...".
	static std::unique_ptr<CAlsaCaptureSource> Open(const std::string& device, std::string& error);
	// ALSA's PCMs that can capture, as its name hints give them.
	static std::vector<PcmEntry> ListCapturePcms();

	~CAlsaCaptureSource() override;

private:
	CAlsaCaptureSource(const std::string& device, snd_pcm_t* pcm, const pcm_format& format);

	void ReadAvailable(int timeoutMs) override;
	// An error of a read or a wait: recovered, or the device closed until the next attempt.
	void Failed(int error);

	const std::string fDevice;
	snd_pcm_t* fPcm;
	std::vector<uint8> fBytes;
	bigtime_t fNextOpen = 0; // while the device is gone
	bool fGoneSaid = false;
};
