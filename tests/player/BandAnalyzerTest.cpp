// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/BandAnalyzer.h>

#include <player/engine/DemoSource.h>
#include <tests/harness/PinkNoise.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr int32 kBands = CBandAnalyzer::kBands;

// Feeds the analyser hop by hop from a generator of interleaved frames and returns every
// spectrum frame it made.
std::vector<std::vector<uint8>>
analyze(CBandAnalyzer& analyzer, double seconds,
        const std::function<float(int64 frame, int32 channel)>& signal, int64 start = 0)
{
	const int32 channels = analyzer.Channels();
	const int32 hop = analyzer.HopSize();
	std::vector<float> block(size_t(hop) * channels);
	std::vector<std::vector<uint8>> frames;
	const int64 total = int64(seconds * analyzer.SampleRate());
	for (int64 at = start; at < start + total; at += hop) {
		for (int32 i = 0; i < hop; i++)
			for (int32 c = 0; c < channels; c++)
				block[size_t(i) * channels + c] = signal(at + i, c);
		analyzer.Push(block.data(), hop);
		frames.emplace_back(size_t(channels) * kBands);
		analyzer.Analyze(frames.back().data());
	}
	return frames;
}

// A frequency on the FFT bin in the middle of a band.
float band_centre_hz(const CBandAnalyzer& analyzer, int32 band)
{
	return float((analyzer.FirstBin(band) + analyzer.FirstBin(band + 1) - 1) / 2) *
	       analyzer.BinWidthHz();
}

auto sine(float hz, float amplitude, int32 rate)
{
	return [=](int64 frame, int32) {
		return amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(frame) / rate));
	};
}

// The band whose weighted energy was highest in the last frame.
int32 loudest_weighted_band(const CBandAnalyzer& analyzer, int32 channel)
{
	int32 loudest = 0;
	for (int32 band = 1; band < kBands; band++) {
		if (analyzer.BandDb(channel, band) + analyzer.WeightDb(band) >
		    analyzer.BandDb(channel, loudest) + analyzer.WeightDb(loudest))
			loudest = band;
	}
	return loudest;
}

int32 median(std::vector<uint8> values)
{
	std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
	return values[values.size() / 2];
}

} // namespace

TEST(BandAnalyzerTest, BandsAreAtLeastABinWideAndSpacedLogarithmicallyInThreeStretches)
{
	for (int32 rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000}) {
		SCOPED_TRACE(rate);
		CBandAnalyzer analyzer(rate, 1);
		const float top = std::min(16000.0f, 0.45f * float(rate));
		const float shrink = top / 16000.0f;
		EXPECT_LE(analyzer.BinWidthHz(), 12.0f);
		const double framesPerSecond = double(rate) / analyzer.HopSize();
		EXPECT_GE(framesPerSecond, 40.0);
		EXPECT_LE(framesPerSecond, 90.0);

		// What 40 columns show (bands 0-39) ends at 7 kHz, what 20 show (0-59) at 12 kHz.
		EXPECT_NEAR(analyzer.BandLowHz(0), 30.0f, analyzer.BinWidthHz());
		EXPECT_NEAR(analyzer.BandLowHz(40), 7000.0f * shrink, analyzer.BinWidthHz());
		EXPECT_NEAR(analyzer.BandLowHz(60), 12000.0f * shrink, analyzer.BinWidthHz());
		EXPECT_NEAR(analyzer.BandHighHz(kBands - 1), top, analyzer.BinWidthHz());
		EXPECT_LE(analyzer.FirstBin(kBands), analyzer.WindowSize() / 2);
		for (int32 band = 0; band < kBands; band++)
			ASSERT_GE(analyzer.FirstBin(band + 1), analyzer.FirstBin(band) + 1) << band;

		// Within a stretch, above the one-bin bands of the low end, neighbours keep one ratio.
		for (auto [first, last] : {std::pair{24, 39}, std::pair{45, 59}, std::pair{62, 75}}) {
			const double ratio = analyzer.BandHighHz(last) / analyzer.BandLowHz(last);
			for (int32 band = first; band < last; band++) {
				const double bandRatio = analyzer.BandHighHz(band) / analyzer.BandLowHz(band);
				EXPECT_NEAR(bandRatio, ratio, (ratio - 1.0) * 0.5) << band;
			}
		}
	}
}

TEST(BandAnalyzerTest, BandOfFindsTheBandHoldingAFrequency)
{
	CBandAnalyzer analyzer(44100, 1);
	EXPECT_EQ(analyzer.BandOf(5.0f), -1);
	EXPECT_EQ(analyzer.BandOf(20000.0f), -1);
	for (int32 band : {0, 1, 17, 38, 59, 75}) {
		EXPECT_EQ(analyzer.BandOf(band_centre_hz(analyzer, band)), band);
		EXPECT_EQ(analyzer.BandOf(analyzer.BandLowHz(band) + 0.6f * analyzer.BinWidthHz()), band);
	}
}

TEST(BandAnalyzerTest, ASineLandsInItsBandOnEachChannelAndStandsAtTheTop)
{
	struct Case
	{
		int32 rate;
		int32 leftBand;
		int32 rightBand;
	};
	for (const Case& test :
	     {Case{44100, 2, 40}, Case{48000, 20, 75}, Case{22050, 59, 9}, Case{96000, 0, 66}}) {
		SCOPED_TRACE(test.rate);
		CBandAnalyzer analyzer(test.rate, 2);
		auto left = sine(band_centre_hz(analyzer, test.leftBand), 0.5f, test.rate);
		auto right = sine(band_centre_hz(analyzer, test.rightBand), 0.5f, test.rate);
		auto frames = analyze(analyzer, 0.5, [&](int64 frame, int32 channel) {
			return channel == 0 ? left(frame, 0) : right(frame, 0);
		});
		EXPECT_EQ(loudest_weighted_band(analyzer, 0), test.leftBand);
		EXPECT_EQ(loudest_weighted_band(analyzer, 1), test.rightBand);
		// The automatic gain puts the louder tone, under its band's weight, at the top; the
		// other still stands out, and a band far away stays low.
		const std::vector<uint8>& last = frames.back();
		EXPECT_GE(std::min(last[test.leftBand], last[kBands + test.rightBand]), 120);
		EXPECT_EQ(std::max(last[test.leftBand], last[kBands + test.rightBand]), 255);
		EXPECT_LT(last[(test.leftBand + 38) % kBands], 40);
		EXPECT_LT(last[kBands + (test.rightBand + 38) % kBands], 40);
	}
}

// A tone in one band also lifts its neighbours, so that a column averaging up to three bands
// around it stands nearly as tall, while bands three away keep to the tone's own leakage.
TEST(BandAnalyzerTest, AToneLiftsItsTwoNeighboursOnEachSide)
{
	CBandAnalyzer analyzer(44100, 1);
	const int32 band = 30;
	auto frames = analyze(analyzer, 1.0, sine(band_centre_hz(analyzer, band), 0.5f, 44100));
	const std::vector<uint8>& last = frames.back();
	EXPECT_EQ(last[band], 255);
	for (int32 distance : {1, 2}) {
		SCOPED_TRACE(distance);
		EXPECT_GE(last[band - distance], distance == 1 ? 250 : 180);
		EXPECT_GE(last[band + distance], distance == 1 ? 250 : 180);
	}
	EXPECT_LT(last[band - 4], 150);
	EXPECT_LT(last[band + 4], 150);
}

// A tone in one channel only: the silent channel does not keep the gain from following it.
TEST(BandAnalyzerTest, AToneInOneChannelReachesTheTopBesideASilentOne)
{
	CBandAnalyzer analyzer(44100, 2);
	auto tone = sine(band_centre_hz(analyzer, 30), 0.1f, 44100);
	auto frames = analyze(analyzer, 2.0, [&](int64 frame, int32 channel) {
		return channel == 0 ? tone(frame, 0) : 0.0f;
	});
	EXPECT_EQ(frames.back()[30], 255);
	EXPECT_EQ(frames.back()[kBands + 30], 0);
}

// With a fixed gain a band at 0 dB fills its bar, and under it the height falls off by e every
// kCurveDb down to 0 at kRangeDb.
TEST(BandAnalyzerTest, UnderAFixedGainLevelsFollowTheDecibelsOnTheCurve)
{
	const float floor = std::exp(-CBandAnalyzer::kRangeDb / CBandAnalyzer::kCurveDb);
	const auto curve = [&](float db) {
		return 255.0f * (std::exp(db / CBandAnalyzer::kCurveDb) - floor) / (1.0f - floor);
	};
	struct Case
	{
		float gainDb;
		float amplitude;
	};
	for (const Case& test :
	     {Case{0, 0.3f}, Case{0, 0.03f}, Case{20, 0.03f}, Case{20, 0.0003f}, Case{-10, 0.9f}}) {
		SCOPED_TRACE(testing::Message() << test.gainDb << " dB, amplitude " << test.amplitude);
		CBandAnalyzer analyzer(44100, 1, test.gainDb);
		const int32 band = 30;
		auto frames =
		    analyze(analyzer, 0.3, sine(band_centre_hz(analyzer, band), test.amplitude, 44100));
		// A full-scale sine measures 0 dB.
		EXPECT_NEAR(analyzer.BandDb(0, band), 20.0f * std::log10(test.amplitude), 0.1f);
		EXPECT_FALSE(analyzer.Gain().Automatic());
		EXPECT_EQ(analyzer.Gain().Db(), test.gainDb);
		const float db = analyzer.BandDb(0, band) + analyzer.WeightDb(band) + test.gainDb;
		EXPECT_NEAR(frames.back()[band], db >= 0 ? 255.0f : curve(db), 1.5f);
	}
}

// Pink noise has the same power in every octave: under the weights every band measures alike,
// however many bins it spans.
TEST(BandAnalyzerTest, PinkNoiseMeasuresLevelAcrossTheBands)
{
	CBandAnalyzer analyzer(44100, 1, 0.0f);
	CPinkNoise noise(7);
	const auto pink = [&](int64, int32) { return 0.05f * noise.Next(); };
	// The power of 100 windows a tenth of a second apart, weighted, in dB: within a dB and a half
	// of the mean in every band.
	std::vector<double> power(kBands, 0.0);
	for (int32 look = 0; look < 100; look++) {
		analyze(analyzer, 0.1, pink, int64(look) * 4410);
		for (int32 band = 0; band < kBands; band++)
			power[band] +=
			    std::pow(10.0, (analyzer.BandDb(0, band) + analyzer.WeightDb(band)) / 10.0);
	}
	double mean = 0;
	for (double& band : power)
		mean += band = 10.0 * std::log10(band / 100.0);
	mean /= kBands;
	for (int32 band = 0; band < kBands; band++)
		EXPECT_NEAR(power[band], mean, 1.5) << band;
}

TEST(BandAnalyzerTest, SilenceIsZeroEvenAfterMusic)
{
	CBandAnalyzer analyzer(44100, 2);
	CDemoSource demo;
	std::vector<float> music(size_t(44100) * 2 * 2);
	demo.Read(music.data(), 44100 * 2);
	analyze(analyzer, 2.0, [&](int64 frame, int32 channel) { return music[frame * 2 + channel]; });
	auto frames = analyze(analyzer, 0.5, [](int64, int32) { return 0.0f; });
	for (uint8 level : frames.back())
		EXPECT_EQ(level, 0);

	CBandAnalyzer fresh(44100, 1);
	for (const auto& frame : analyze(fresh, 0.2, [](int64, int32) { return 0.0f; }))
		for (uint8 level : frame)
			ASSERT_EQ(level, 0);
}

// A window is silent only when every sample in it is: a lone click, wherever it lies in the
// window, still has energy in every band, and a silent channel beside it stays at zero.
TEST(BandAnalyzerTest, ALoneClickIsNotTakenForSilence)
{
	CBandAnalyzer analyzer(44100, 2);
	// As many hops as the window holds: the click stays in it, near its old end.
	const int32 hops = analyzer.WindowSize() / analyzer.HopSize();
	const auto frames = analyze(
	    analyzer, (double(hops) * analyzer.HopSize() - 0.5) / 44100.0,
	    [](int64 frame, int32 channel) { return frame == 0 && channel == 1 ? 1.0f : 0.0f; });
	ASSERT_EQ(frames.size(), size_t(hops));
	for (int32 band = 0; band < kBands; band++) {
		EXPECT_TRUE(std::isfinite(analyzer.BandDb(1, band))) << "band " << band;
		EXPECT_EQ(analyzer.BandDb(0, band), -std::numeric_limits<float>::infinity());
		EXPECT_EQ(frames.back()[band], 0);
	}
}

TEST(BandAnalyzerTest, FaintHissIsNotPumpedUp)
{
	CBandAnalyzer analyzer(44100, 1);
	// White noise of one 16-bit step, like the dither under a silent passage of a CD.
	uint32 seed = 1;
	auto frames = analyze(analyzer, 10.0, [&](int64, int32) {
		seed = seed * 1664525u + 1013904223u;
		return 2.0f / 32768.0f * (float(seed >> 8) / float(1 << 24) - 0.5f);
	});
	EXPECT_LT(*std::max_element(frames.back().begin(), frames.back().end()), 40);
}

// The automatic gain comes down quickly when the music gets louder and goes back up slowly.
TEST(BandAnalyzerTest, TheGainComesDownQuicklyAndGoesUpSlowly)
{
	CBandAnalyzer analyzer(CDemoSource::kSampleRate, CDemoSource::kChannels);
	CDemoSource demo;
	std::vector<float> music(size_t(CDemoSource::kFrameCount) * 2);
	demo.Read(music.data(), CDemoSource::kFrameCount);
	auto levels = [](const std::vector<std::vector<uint8>>& frames) {
		std::vector<uint8> all;
		for (const auto& frame : frames)
			all.insert(all.end(), frame.begin(), frame.end());
		return all;
	};
	auto loud = [&](int64 frame, int32 channel) { return music[frame * 2 + channel]; };
	auto quiet = [&](int64 frame, int32 channel) { return 0.1f * music[frame * 2 + channel]; };

	EXPECT_TRUE(analyzer.Gain().Automatic());
	auto settled = analyze(analyzer, 8.0, loud, 44100);
	const float loudGain = analyzer.Gain().Db();
	const int32 loudMedian = median(levels(settled));
	EXPECT_GE(loudMedian, 100);

	// 20 dB quieter: lower at first, then the gain rises at its slow pace and brings the
	// levels back.
	auto justAfter = analyze(analyzer, 1.0, quiet, 9 * 44100);
	EXPECT_LT(median(levels(justAfter)), loudMedian - 40);
	analyze(analyzer, 4.0, quiet, 10 * 44100);
	EXPECT_NEAR(analyzer.Gain().Db() - loudGain, 5.0f * CLevelGain::kRiseDbPerSecond, 3.0f);
	analyze(analyzer, 6.0, quiet, 14 * 44100);
	auto later = analyze(analyzer, 6.0, quiet, 20 * 44100);
	EXPECT_GE(median(levels(later)), loudMedian - 15);

	// Loud again: the gain is back where it was within two seconds.
	analyze(analyzer, 2.0, loud, 26 * 44100);
	EXPECT_LT(analyzer.Gain().Db(), loudGain + 3.0f);
}

TEST(BandAnalyzerTest, TheDemoTrackMovesEveryBand)
{
	CBandAnalyzer analyzer(CDemoSource::kSampleRate, CDemoSource::kChannels);
	CDemoSource demo;
	std::vector<float> music(size_t(CDemoSource::kFrameCount) * 2);
	ASSERT_EQ(demo.Read(music.data(), CDemoSource::kFrameCount), CDemoSource::kFrameCount);
	EXPECT_EQ(demo.Read(music.data(), 1), 0);
	EXPECT_EQ(demo.Title(), "Glowbar demo");

	auto frames = analyze(
	    analyzer, 58.0, [&](int64 frame, int32 channel) { return music[frame * 2 + channel]; },
	    44100);
	for (int32 band = 0; band < kBands; band++) {
		uint8 highest = 0, lowest = 255;
		for (const auto& frame : frames) {
			const uint8 level = std::max(frame[band], frame[kBands + band]);
			highest = std::max(highest, level);
			lowest = std::min(lowest, level);
		}
		// Every band reaches the upper part of the bars; under pink weights the demo's thin
		// treble (bands 40 on, above 7 kHz) less far than the rest.
		EXPECT_GE(highest, band < 40 ? 190 : 160) << band;
		EXPECT_GE(highest - lowest, 64) << band;
	}
}
