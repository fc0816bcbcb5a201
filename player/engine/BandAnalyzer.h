// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/LevelGain.h>

#include <SupportDefs.h>

#include <fftw3.h>

#include <array>
#include <optional>
#include <vector>

// Turns audio into the spectrum frames visualization add-ons take: per channel a Hann-windowed
// FFT of the newest WindowSize() frames, reduced to kBands bands from kLowestHz up to kHighestHz
// (or just under the Nyquist frequency), each at least one FFT bin wide.
//
// Add-ons that show fewer columns than bands often take the first bands only (one a column on
// 40 columns: bands 0-39; three a column on 20: bands 0-59). So the bands are spaced
// logarithmically in three stretches: bands 0-39 reach kFortyBandsTopHz, bands 40-59
// kSixtyBandsTopHz, the rest the top; at low sample rates all three tops shrink alike.
//
// A band's power is the sum of its bins' power, so a tone and a noise of the same loudness stand
// alike; a weight per band brings it to the power of a band kReferenceOctaves wide, so pink noise
// (the same power in every octave) stands level across bands of any width. After the gain
// (CLevelGain, automatic unless fixed) a band at 0 dB or more fills its bar; under that the
// height falls off exponentially with the dB, by e for every kCurveDb (the amplitude to the
// power 0.33), down to 0 at kRangeDb: the top 10 dB take a third of the height, the next 20 dB
// another third, so the loud bands move in the upper part of the bars and a quiet passage still
// shows. The automatic gain brings to the top the highest level that kRunBands neighbouring
// bands all reach in every channel: what a column needs to fill, at any width up to three bands
// a column. Digital silence gives exactly 0.
//
// Such add-ons also average neighbouring bands into a column (three at 20 columns), where a tone
// in one band would show at a third of its height. So every band is raised to at least its
// neighbours' level less kNeighbourDb, and to its second neighbours' less kSecondNeighbourDb:
// a tone's column stands tall at any width, and at one band a column it shows as a narrow peak.
class CBandAnalyzer
{
public:
	static constexpr int32 kBands = 76;
	static constexpr float kLowestHz = 30.0f;
	static constexpr float kHighestHz = 16000.0f;
	static constexpr float kFortyBandsTopHz = 7000.0f;
	static constexpr float kSixtyBandsTopHz = 12000.0f;
	static constexpr int32 kFramesPerSecond = 60;
	static constexpr float kRangeDb = 90.0f;
	static constexpr float kCurveDb = 26.0f;
	static constexpr float kReferenceOctaves = 0.2f;
	static constexpr float kNeighbourDb = 0.5f;
	static constexpr float kSecondNeighbourDb = 6.0f;
	static constexpr int32 kRunBands = 3;
	static constexpr int32 kMaxChannels = 8;
	static constexpr int32 kMinSampleRate = 1000;
	// The highest rate of studio audio; the window grows with the rate, so a file's header
	// claiming more would size it.
	static constexpr int32 kMaxSampleRate = 768000;

	// kMinSampleRate <= sampleRate <= kMaxSampleRate, 1 <= channels <= kMaxChannels (the caller
	// checks). Without a fixed gain in dB the gain is automatic.
	CBandAnalyzer(int32 sampleRate, int32 channels,
	              std::optional<float> fixedGainDb = std::nullopt);
	~CBandAnalyzer();
	CBandAnalyzer(const CBandAnalyzer&) = delete;
	CBandAnalyzer& operator=(const CBandAnalyzer&) = delete;

	int32 SampleRate() const { return fSampleRate; }
	int32 Channels() const { return fChannels; }
	// Frames in the analysis window: the smallest power of two whose bins are at most 12 Hz
	// apart (4096 at 44.1 and 48 kHz) and that gives every band a bin of its own.
	int32 WindowSize() const { return fWindowSize; }
	// Frames between two spectrum frames: a sixtieth of a second.
	int32 HopSize() const { return fHopSize; }
	float BinWidthHz() const { return float(fSampleRate) / float(fWindowSize); }

	// Band b covers the FFT bins FirstBin(b) .. FirstBin(b + 1) - 1; FirstBin(kBands) ends the
	// last band.
	int32 FirstBin(int32 band) const { return fBandEdges[band]; }
	float BandLowHz(int32 band) const;
	float BandHighHz(int32 band) const;
	// The band whose bins hold this frequency, -1 below the first or above the last.
	int32 BandOf(float hz) const;

	// Appends interleaved frames; the window keeps the newest WindowSize() of them.
	void Push(const float* samples, int32 frames);
	// One spectrum frame from the current window: Channels() * kBands levels, channel after
	// channel. Advances the automatic gain by one frame.
	void Analyze(uint8* spectrum);
	// Energy of each band of one channel in the last Analyze, in dB relative to a full-scale
	// sine; -infinity for silence.
	float BandDb(int32 channel, int32 band) const { return fBandDb[channel * kBands + band]; }
	// What the band's weight adds to its energy.
	float WeightDb(int32 band) const { return fWeightDb[band]; }
	const CLevelGain& Gain() const { return fGain; }

private:
	void PlanBands();

	int32 fSampleRate;
	int32 fChannels;
	int32 fWindowSize;
	int32 fHopSize;
	std::array<int32, kBands + 1> fBandEdges{};
	std::vector<float> fWindow;
	std::vector<float> fHistory; // per channel a ring of fWindowSize frames
	int32 fHistoryEnd = 0;       // ring index of the next frame to write
	std::array<float, kBands> fWeightDb{};
	std::vector<float> fBandDb;
	std::vector<float> fLiftedDb; // weighted and lifted by the neighbours, before the gain
	CLevelGain fGain;
	float* fFftInput = nullptr;
	fftwf_complex* fFftOutput = nullptr;
	fftwf_plan fPlan = nullptr;
};
