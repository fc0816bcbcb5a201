// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/plugin/BandReduction.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame of `channels` channels, every band at `fill`.
struct TestFrame
{
	TestFrame(int32 channels, uint8 fill)
	    : bands(static_cast<size_t>(std::max(channels, 1)) * kVisSpectrumBands, fill)
	{
		info.channels = channels;
		info.spectrum = bands.data();
	}
	uint8& Band(int32 channel, int32 band) { return bands[channel * kVisSpectrumBands + band]; }

	std::vector<uint8> bands;
	VisAudioInfoStruct info = {};
};

TEST(BandReduction, TwentyColumnsAverageThreeBandsEachAndIgnoreBandsFromSixtyOn)
{
	TestFrame frame(1, 200); // bands 60-75 stay high and must not show anywhere
	for (int32 band = 0; band < 60; band++)
		frame.Band(0, band) = 0;
	frame.Band(0, 0) = 30;
	frame.Band(0, 1) = 60;
	frame.Band(0, 2) = 91;
	frame.Band(0, 57) = 9;
	frame.Band(0, 58) = 9;
	frame.Band(0, 59) = 12;
	uint8 levels[20] = {};
	reduce_spectrum(frame.info, levels, 20);
	EXPECT_EQ(levels[0], 60);  // 181 / 3
	EXPECT_EQ(levels[19], 10); // 30 / 3
	for (int32 column = 1; column < 19; column++)
		EXPECT_EQ(levels[column], 0) << "column " << column;
}

TEST(BandReduction, FortyColumnsShowOneBandEachAndIgnoreBandsFromFortyOn)
{
	TestFrame frame(1, 250);
	for (int32 band = 0; band < 40; band++)
		frame.Band(0, band) = static_cast<uint8>(band * 3);
	uint8 levels[40] = {};
	reduce_spectrum(frame.info, levels, 40);
	for (int32 column = 0; column < 40; column++)
		EXPECT_EQ(levels[column], column * 3) << "column " << column;
}

TEST(BandReduction, ChannelsAreAveragedTogether)
{
	TestFrame frame(2, 0);
	const uint8 first[] = {10, 20, 30}, second[] = {40, 50, 60};
	for (int32 band = 0; band < 3; band++) {
		frame.Band(0, band) = first[band];
		frame.Band(1, band) = second[band];
	}
	for (uint8 old : {0, 25, 40}) {
		uint8 levels[20] = {old};
		reduce_spectrum(frame.info, levels, 20);
		EXPECT_EQ(levels[0], 35) << "from " << int(old);
	}
	uint8 levels[20] = {50};
	reduce_spectrum(frame.info, levels, 20);
	EXPECT_EQ(levels[0], 45); // falls by 5 at most
}

TEST(BandReduction, LevelsRiseAtOnceAndFallByFiveAFrameToZero)
{
	uint8 levels[20] = {};
	reduce_spectrum(TestFrame(1, 255).info, levels, 20);
	EXPECT_EQ(levels[7], 255);

	const TestFrame silence(1, 0);
	int frames = 0;
	while (levels[7] > 0 && frames < 100) {
		const uint8 before = levels[7];
		reduce_spectrum(silence.info, levels, 20);
		EXPECT_EQ(levels[7], before - 5);
		frames++;
	}
	EXPECT_EQ(frames, 51);

	levels[3] = 3;
	reduce_spectrum(silence.info, levels, 20);
	EXPECT_EQ(levels[3], 0); // not negative, not wrapped
}

TEST(BandReduction, FramesWithoutChannelsOrBandsEmptyEveryColumn)
{
	for (int32 channels : {0, -1}) {
		uint8 levels[40];
		std::fill(std::begin(levels), std::end(levels), 200);
		reduce_spectrum(TestFrame(channels, 255).info, levels, 40);
		for (uint8 level : levels)
			EXPECT_EQ(level, 0) << channels << " channels";
	}
	// Wider than the bands: no band is left for a column.
	uint8 wide[80];
	std::fill(std::begin(wide), std::end(wide), 200);
	reduce_spectrum(TestFrame(1, 255).info, wide, 80);
	for (uint8 level : wide)
		EXPECT_EQ(level, 0);
}

TEST(BandReduction, FramesWithMoreChannelsThanASumOfInt32HoldsAverageExactly)
{
	// One column averages all 76 bands: past 110,811 full channels the band total no longer
	// fits 32 bits.
	constexpr int32 kChannels = 120000;
	TestFrame frame(kChannels, 255);
	uint8 levels[1] = {};
	reduce_spectrum(frame.info, levels, 1);
	EXPECT_EQ(levels[0], 255);
}

} // namespace
