// SPDX-License-Identifier: GPL-2.0-or-later

#include "LiveSound.h"

#include <player/capture/AlsaCaptureSource.h>
#include <player/capture/FifoSource.h>
#include <player/capture/LiveOutput.h>
#include <player/desktop/PulseMonitorSource.h>

#include <TerminalText.h>

#include <cstdio>

// Opens one live source, picked in the order FIFO, ALSA device, sound server, and hands it to the
// player as a track. Open stores the source in fSound, and the track's opener moves it out, so a
// second opening fails with a reason. Output pairs it with an output that plays nothing, and
// list_sound_sources prints what could be captured.
std::unique_ptr<CLiveSound> CLiveSound::Open(const Choice& choice, std::string& error)
{
	std::unique_ptr<CLiveSound> sound(new CLiveSound);
	if (!choice.fifoPath.empty()) {
		sound->fSound = CFifoSource::Open(choice.fifoPath, choice.fifoFormat, error);
		sound->fName = "the FIFO " + choice.fifoPath + " (" + choice.fifoFormat.Text() + ")";
	} else if (!choice.alsaDevice.empty()) {
		sound->fSound = CAlsaCaptureSource::Open(choice.alsaDevice, error);
		sound->fName = "ALSA's " + choice.alsaDevice;
	} else {
		std::unique_ptr<CPulseMonitorSource> monitor =
		    CPulseMonitorSource::Open(choice.serverSource, error);
		// The name is read through the concrete type, before the move below leaves monitor empty.
		if (monitor != nullptr)
			sound->fName = monitor->SourceName();
		sound->fSound = std::move(monitor);
	}
	if (sound->fSound == nullptr)
		return nullptr;
	return sound;
}

// The opener captures this, so the CLiveSound must still exist when the player opens the track.
CPlayer::Track CLiveSound::Track()
{
	return {"the sound from " + fName, "",
	        [this](std::string& error) -> std::unique_ptr<IAudioSource> {
		        if (fSound == nullptr)
			        error = "the sound is being played already";
		        return std::move(fSound);
	        }};
}

std::unique_ptr<IAudioOutput> CLiveSound::Output() const
{
	return std::make_unique<CLiveOutput>();
}

// Names go to standard output and messages to standard error, so a script can read the list alone.
// Status 1 means that neither the server nor ALSA had anything to list.
int list_sound_sources()
{
	std::vector<CPulseMonitorSource::SourceEntry> sources;
	std::string error;
	if (CPulseMonitorSource::ListSources(sources, error)) {
		for (const CPulseMonitorSource::SourceEntry& source : sources)
			printf("%s\t%s\n", terminal_text(source.name).c_str(),
			       terminal_text(source.description).c_str());
		return 0;
	}
	// A box without a sound server records from ALSA.
	const std::vector<CAlsaCaptureSource::PcmEntry> pcms = CAlsaCaptureSource::ListCapturePcms();
	if (pcms.empty()) {
		fprintf(stderr, "glowbar-player: %s, and ALSA names no capture PCM\n",
		        terminal_text(error).c_str());
		return 1;
	}
	fprintf(stderr, "glowbar-player: %s; ALSA's capture PCMs, for --alsa:\n",
	        terminal_text(error).c_str());
	for (const CAlsaCaptureSource::PcmEntry& pcm : pcms)
		printf("%s\t%s\n", terminal_text(pcm.name).c_str(), terminal_text(pcm.description).c_str());
	return 0;
}
