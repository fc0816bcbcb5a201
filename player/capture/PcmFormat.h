// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>

// Raw PCM as the pipes of music daemons carry it: little-endian, interleaved frames, written
// "RATE:BITS:CHANNELS" as MPD's audio_output blocks write it.
struct pcm_format
{
	enum class Encoding
	{
		Signed16,
		Signed24In32, // MPD's 24 bits: the low three bytes of four, sign-extended
		Signed32,
		Float32,
	};

	static constexpr int32 kLowestRate = 8000;
	static constexpr int32 kHighestRate = 192000;
	static constexpr int32 kMostChannels = 8;

	int32 rate = 44100;
	Encoding encoding = Encoding::Signed16;
	int32 channels = 2;

	int32 SampleBytes() const { return encoding == Encoding::Signed16 ? 2 : 4; }
	int32 FrameBytes() const { return SampleBytes() * channels; }
	// As it is written: "44100:16:2".
	std::string Text() const;
	// Turns count samples at bytes into floats of -1..1.
	void ToFloat(const uint8* bytes, size_t count, float* samples) const;
};

// Reads "RATE:BITS:CHANNELS" with BITS 16, 24, 32 or f; false with the reason in error.
bool parse_pcm_format(const std::string& text, pcm_format& format, std::string& error);
