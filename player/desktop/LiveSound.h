// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/capture/PcmFormat.h>
#include <player/engine/AudioOutput.h>
#include <player/engine/AudioSource.h>
#include <player/engine/Player.h>

#include <memory>
#include <string>

// The sound a follower shows, as the player's one endless track: raw PCM from a FIFO, an ALSA
// capture PCM, else a source of the sound server (the default output's monitor unless named).
class CLiveSound
{
public:
	struct Choice
	{
		std::string fifoPath; // empty: no FIFO
		pcm_format fifoFormat;
		std::string alsaDevice;   // empty: no ALSA PCM
		std::string serverSource; // empty: the monitor of the default output
	};

	// On failure says why in error ("no sound server: ...", "'PATH' is no FIFO ...").
	static std::unique_ptr<CLiveSound> Open(const Choice& choice, std::string& error);

	// What is heard, for messages: "the sound server's source NAME", "the FIFO PATH", ...
	const std::string& Name() const { return fName; }
	// The track that plays the sound; it can be opened once.
	CPlayer::Track Track();
	// Nothing is played back: live sound has been heard already.
	std::unique_ptr<IAudioOutput> Output() const;

private:
	std::unique_ptr<IAudioSource> fSound; // until the track opens it
	std::string fName;
};

// Writes the sound server's sources to standard output, a name and a description a line; ALSA's
// capture PCMs instead when there is no sound server. The exit status for the player.
int list_sound_sources();
