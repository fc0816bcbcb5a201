#pragma once

#include <SupportDefs.h>

#include <fftw3.h>

#include <array>
#include <vector>

// Turns audio into the spectrum frames visualization add-ons take: per channel a Hann-windowed
// FFT of the newest WindowSize() frames, reduced to kBands bands from kLowestHz up to kHighestHz
// (or just under the Nyquist frequency), each at least one FFT bin wide.
//
// Add-ons that show fewer columns than bands often take the first bands only (one a column on
// 40 columns: bands 0-39; three a column on 20: bands 0-59). So the bands are spaced
// logarithmically in three stretches: bands 0-39 reach kFortyBandsTopHz, bands 40-59
// kSixtyBandsTopHz, the rest the top; at low sample rates all three tops shrink alike. Band
// energies in dB, tilted up by kTiltDbPerOctave around 1 kHz to make up for the way music's energy
// falls towards the treble, are mapped to 0-255 under an automatic gain: a peak tracker follows the
// loudest band at once and falls back slowly, the range ends kRangeDb below that peak, and the peak
// never drops below kQuietestPeakDb so that quiet hiss is not pumped up. Ordinary music then fills
// the upper half; digital silence gives exactly 0.
class CBandAnalyzer
{
public:
	static constexpr int32 kBands = 76;
	static constexpr float kLowestHz = 30.0f;
	static constexpr float kHighestHz = 16000.0f;
	static constexpr float kFortyBandsTopHz = 7000.0f;
	static constexpr float kSixtyBandsTopHz = 12000.0f;
	static constexpr int32 kFramesPerSecond = 60;
	static constexpr float kRangeDb = 54.0f;
	static constexpr float kTiltDbPerOctave = 3.0f;
	static constexpr float kQuietestPeakDb = -40.0f;
	static constexpr float kPeakFallDbPerSecond = 6.0f;
	static constexpr int32 kMaxChannels = 8;
	static constexpr int32 kMinSampleRate = 1000;
	// The highest rate of studio audio; the window grows with the rate, so a file's header
	// claiming more would size it.
	static constexpr int32 kMaxSampleRate = 768000;

	// kMinSampleRate <= sampleRate <= kMaxSampleRate, 1 <= channels <= kMaxChannels (the caller
	// checks).
	CBandAnalyzer(int32 sampleRate, int32 channels);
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
	float PeakDb() const { return fPeakDb; }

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
	std::array<float, kBands> fTiltDb{};
	std::vector<float> fBandDb;
	float fPeakDb;
	float* fFftInput = nullptr;
	fftwf_complex* fFftOutput = nullptr;
	fftwf_plan fPlan = nullptr;
};
