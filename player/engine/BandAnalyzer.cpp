// SPDX-License-Identifier: GPL-2.0-or-later

#include "BandAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex sPlannerLock;

constexpr float kMaxBinWidthHz = 12.0f;

int32 window_size_for(int32 sampleRate, float highestHz)
{
	int32 size = 256;
	while (float(sampleRate) / float(size) > kMaxBinWidthHz)
		size *= 2;
	// Every band needs a bin of its own between the lowest frequency and the top.
	while ((highestHz - CBandAnalyzer::kLowestHz) / (float(sampleRate) / float(size)) <
	       2.0f * CBandAnalyzer::kBands)
		size *= 2;
	return size;
}

float highest_hz_for(int32 sampleRate)
{
	return std::min(CBandAnalyzer::kHighestHz, 0.45f * float(sampleRate));
}

} // namespace

CBandAnalyzer::CBandAnalyzer(int32 sampleRate, int32 channels, std::optional<float> fixedGainDb)
    : fSampleRate(sampleRate), fChannels(channels),
      fWindowSize(window_size_for(sampleRate, highest_hz_for(sampleRate))),
      fHopSize(std::max<int32>(1, (sampleRate + kFramesPerSecond / 2) / kFramesPerSecond)),
      fWindow(fWindowSize), fHistory(size_t(fWindowSize) * channels, 0.0f),
      fBandDb(size_t(channels) * kBands, -std::numeric_limits<float>::infinity()),
      fLiftedDb(size_t(channels) * kBands, -std::numeric_limits<float>::infinity()),
      fGain(fixedGainDb)
{
	for (int32 i = 0; i < fWindowSize; i++)
		fWindow[i] = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * i / fWindowSize);
	PlanBands();

	std::lock_guard<std::mutex> lock(sPlannerLock);
	fFftInput = fftwf_alloc_real(fWindowSize);
	fFftOutput = fftwf_alloc_complex(fWindowSize / 2 + 1);
	fPlan = fftwf_plan_dft_r2c_1d(fWindowSize, fFftInput, fFftOutput, FFTW_ESTIMATE);
}

CBandAnalyzer::~CBandAnalyzer()
{
	std::lock_guard<std::mutex> lock(sPlannerLock);
	fftwf_destroy_plan(fPlan);
	fftwf_free(fFftOutput);
	fftwf_free(fFftInput);
}

// The edges follow the three logarithmic stretches, rounded to bins; where that would give a
// band less than a bin (the low end), the band takes one bin and the edges catch up later.
void CBandAnalyzer::PlanBands()
{
	const float binWidth = BinWidthHz();
	const float topHz = highest_hz_for(fSampleRate);
	const float shrink = topHz / kHighestHz;
	struct anchor
	{
		int32 band;
		float hz;
	};
	const anchor anchors[] = {{0, kLowestHz},
	                          {40, kFortyBandsTopHz * shrink},
	                          {60, kSixtyBandsTopHz * shrink},
	                          {kBands, topHz}};
	const auto edge_hz = [&](int32 band) {
		int32 i = 0;
		while (anchors[i + 1].band < band)
			i++;
		const anchor& from = anchors[i];
		const anchor& to = anchors[i + 1];
		const float share = float(band - from.band) / float(to.band - from.band);
		return from.hz * std::pow(to.hz / from.hz, share);
	};
	fBandEdges[0] = std::max<int32>(1, std::lround(kLowestHz / binWidth));
	for (int32 band = 1; band <= kBands; band++)
		fBandEdges[band] =
		    std::max<int32>(fBandEdges[band - 1] + 1, std::lround(edge_hz(band) / binWidth));
	for (int32 band = 0; band < kBands; band++) {
		const float octaves = std::log2(BandHighHz(band) / BandLowHz(band));
		fWeightDb[band] = 10.0f * std::log10(kReferenceOctaves / octaves);
	}
}

float CBandAnalyzer::BandLowHz(int32 band) const
{
	return (float(fBandEdges[band]) - 0.5f) * BinWidthHz();
}

float CBandAnalyzer::BandHighHz(int32 band) const
{
	return (float(fBandEdges[band + 1]) - 0.5f) * BinWidthHz();
}

int32 CBandAnalyzer::BandOf(float hz) const
{
	const int32 bin = std::lround(hz / BinWidthHz());
	if (bin < fBandEdges[0] || bin >= fBandEdges[kBands])
		return -1;
	return int32(std::upper_bound(fBandEdges.begin(), fBandEdges.end(), bin) - fBandEdges.begin()) -
	       1;
}

void CBandAnalyzer::Push(const float* samples, int32 frames)
{
	// Only the newest window's worth can matter.
	if (frames > fWindowSize) {
		samples += size_t(frames - fWindowSize) * fChannels;
		frames = fWindowSize;
	}
	for (int32 i = 0; i < frames; i++) {
		for (int32 channel = 0; channel < fChannels; channel++)
			fHistory[size_t(channel) * fWindowSize + fHistoryEnd] = samples[channel];
		samples += fChannels;
		fHistoryEnd = (fHistoryEnd + 1) % fWindowSize;
	}
}

void CBandAnalyzer::Analyze(uint8* spectrum)
{
	// A full-scale sine centred on a bin has |X| = N / 4 under a Hann window, and its two
	// neighbours hold a quarter of that energy each: all of it together reads 0 dB, wherever
	// between the bins the sine lies.
	const float toFullScale = 32.0f / (3.0f * float(fWindowSize) * float(fWindowSize));
	constexpr float kSilence = -std::numeric_limits<float>::infinity();
	for (int32 channel = 0; channel < fChannels; channel++) {
		// Oldest frame first: the ring from its end, then from its start.
		const float* ring = &fHistory[size_t(channel) * fWindowSize];
		float* bandDb = &fBandDb[size_t(channel) * kBands];
		float* liftedDb = &fLiftedDb[size_t(channel) * kBands];
		// Digital silence, as from an idle desktop, has no energy anywhere: no need for an FFT.
		if (std::all_of(ring, ring + fWindowSize, [](float sample) { return sample == 0.0f; })) {
			std::fill_n(bandDb, kBands, kSilence);
			std::fill_n(liftedDb, kBands, kSilence);
			continue;
		}
		const int32 older = fWindowSize - fHistoryEnd;
		for (int32 i = 0; i < older; i++)
			fFftInput[i] = ring[fHistoryEnd + i] * fWindow[i];
		for (int32 i = older; i < fWindowSize; i++)
			fFftInput[i] = ring[i - older] * fWindow[i];
		fftwf_execute(fPlan);
		for (int32 band = 0; band < kBands; band++) {
			float energy = 0.0f;
			for (int32 bin = fBandEdges[band]; bin < fBandEdges[band + 1]; bin++)
				energy += fFftOutput[bin][0] * fFftOutput[bin][0] +
				          fFftOutput[bin][1] * fFftOutput[bin][1];
			bandDb[band] = energy > 0.0f ? 10.0f * std::log10(energy * toFullScale) : kSilence;
		}
		for (int32 band = 0; band < kBands; band++) {
			float db = bandDb[band] + fWeightDb[band];
			for (int32 distance : {1, 2}) {
				const float less = distance == 1 ? kNeighbourDb : kSecondNeighbourDb;
				if (band >= distance)
					db = std::max(db, bandDb[band - distance] + fWeightDb[band - distance] - less);
				if (band + distance < kBands)
					db = std::max(db, bandDb[band + distance] + fWeightDb[band + distance] - less);
			}
			liftedDb[band] = db;
		}
	}

	// What the gain brings to the top: the highest level that three neighbouring bands all reach
	// in every channel that sounds, the least a column of up to three bands needs to fill its
	// bar. A silent channel (one side of a tone panned hard) does not hold the gain where it is.
	float runDb = kSilence;
	for (int32 first = 0; first + kRunBands <= kBands; first++) {
		float lowest = std::numeric_limits<float>::infinity();
		for (int32 channel = 0; channel < fChannels; channel++) {
			const float* liftedDb = &fLiftedDb[size_t(channel) * kBands];
			if (std::all_of(liftedDb, liftedDb + kBands, [](float db) { return db == kSilence; }))
				continue;
			lowest =
			    std::min(lowest, *std::min_element(liftedDb + first, liftedDb + first + kRunBands));
		}
		if (std::isfinite(lowest))
			runDb = std::max(runDb, lowest);
	}
	fGain.Follow(runDb, float(fHopSize) / float(fSampleRate));

	const float floor = std::exp(-kRangeDb / kCurveDb);
	for (size_t i = 0; i < fLiftedDb.size(); i++) {
		const float db = fLiftedDb[i] + fGain.Db();
		// NaN-free: -infinity gives an exponential of 0, and so a level of 0.
		const float height = db >= 0.0f ? 1.0f : (std::exp(db / kCurveDb) - floor) / (1.0f - floor);
		spectrum[i] = height <= 0.0f ? 0 : uint8(std::min(255.0f, 255.0f * height));
	}
}
