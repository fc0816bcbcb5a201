// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Pink noise sample by sample: white noise from a linear congruential generator through Paul
// Kellet's filter, within a fraction of a dB of -3 dB an octave across the audio band. The same
// seed gives the same noise, so that a measurement of it is the same in every run.

#include <SupportDefs.h>

class CPinkNoise
{
public:
	explicit CPinkNoise(uint32 seed) : fSeed(seed) {}

	// The next sample, at about the level of white noise of full scale.
	float Next()
	{
		fSeed = fSeed * 1664525u + 1013904223u;
		const float white = (float(fSeed >> 8) / float(1 << 24) - 0.5f) * 2.0f;
		fState[0] = 0.99886f * fState[0] + white * 0.0555179f;
		fState[1] = 0.99332f * fState[1] + white * 0.0750759f;
		fState[2] = 0.96900f * fState[2] + white * 0.1538520f;
		fState[3] = 0.86650f * fState[3] + white * 0.3104856f;
		fState[4] = 0.55000f * fState[4] + white * 0.5329522f;
		fState[5] = -0.7616f * fState[5] - white * 0.0168980f;
		const float pink = fState[0] + fState[1] + fState[2] + fState[3] + fState[4] + fState[5] +
		                   fState[6] + white * 0.5362f;
		fState[6] = white * 0.115926f;
		return pink;
	}

private:
	uint32 fSeed;
	float fState[7] = {};
};
