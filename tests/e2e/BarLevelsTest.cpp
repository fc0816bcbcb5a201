// SPDX-License-Identifier: GPL-2.0-or-later
// How tall the bars stand for real sounds, on the screens of emulated modules the built player
// and add-on draw on: the levels the player hands the add-on have to survive its reduction to
// columns and fill the height at every size.

#include <tests/harness/BarLevels.h>
#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

bool sanitized()
{
	return std::string(GLOWBAR_SANITIZE) != "";
}

// The signals written as sound files in XDG folders of the test's own.
class BarLevelsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (sanitized())
			GTEST_SKIP() << "levels are measured in the default build: a " GLOWBAR_SANITIZE
			                " build's player is too slow to keep to the music's clock";
		ASSERT_TRUE(write_level_signals(fRoot.Path(), fSignals, fError)) << fError;
	}

	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
	std::vector<level_signal> fSignals;
	std::string fError;
};

std::string figures_text(const level_signal& signal, const bar_figures& seen)
{
	char text[160];
	switch (signal.kind) {
	case level_signal_kind::tone:
		std::snprintf(text, sizeof(text), "its column at least %.0f %%", 100 * seen.toneShare);
		break;
	case level_signal_kind::pink_noise:
		std::snprintf(text, sizeof(text), "columns to 7 kHz within %.2fx", seen.pinkSpread);
		break;
	case level_signal_kind::music:
		std::snprintf(text, sizeof(text),
		              "tallest full %.0f %% of looks, median column %.0f %%, silent after %.2f s",
		              100 * seen.fullShare, 100 * seen.medianShare, seen.silentAfter);
		break;
	}
	return text;
}

} // namespace

TEST_F(BarLevelsTest, TonesNoiseAndMusicFillTheBarsAtEverySizeAndSilenceEmptiesThem)
{
	const std::vector<bar_size> sizes = level_sizes();
	std::vector<std::vector<bar_figures>> figures;
	ASSERT_TRUE(measure_bar_levels(fRoot, sizes, fSignals, {}, figures, fError)) << fError;

	std::printf("%-10s %-26s %s\n", "size", "signal", "figures");
	for (size_t s = 0; s < sizes.size(); s++) {
		const bar_size& size = sizes[s];
		const double toneShare = size.columns >= 40 ? 0.90 : 0.75;
		for (size_t i = 0; i < fSignals.size(); i++) {
			const level_signal& signal = fSignals[i];
			const bar_figures& seen = figures[s][i];
			std::printf("%-10s %-26s %s\n", size.Name().c_str(), signal.name.c_str(),
			            figures_text(signal, seen).c_str());
			SCOPED_TRACE(size.Name() + ", " + signal.name);
			ASSERT_GT(seen.looks, 50);
			switch (signal.kind) {
			case level_signal_kind::tone:
				EXPECT_GE(seen.toneShare, toneShare);
				break;
			case level_signal_kind::pink_noise:
				EXPECT_LE(seen.pinkSpread, 2.0);
				break;
			case level_signal_kind::music:
				EXPECT_GE(seen.fullShare, 0.10);
				EXPECT_LE(seen.fullShare, 0.50);
				EXPECT_GE(seen.medianShare, 0.25);
				EXPECT_LE(seen.medianShare, 0.75);
				EXPECT_GE(seen.silentAfter, 0.0);
				EXPECT_LE(seen.silentAfter, 3.0);
				break;
			}
		}
	}
}

// A fixed gain is not followed: a tone at -30 dBFS stands about a third of the way up under
// --gain 0, where it falls 30 dB under the top, and at the top under --gain 30.
TEST_F(BarLevelsTest, UnderAFixedGainAToneStandsAsHighAsItsLevelSays)
{
	std::erase_if(fSignals,
	              [](const level_signal& signal) { return signal.name != "1 kHz -30 dBFS"; });
	ASSERT_EQ(fSignals.size(), 1u);
	struct Case
	{
		const char* gain;
		double lowest;
		double highest;
	};
	for (const Case& test : {Case{"0", 0.2, 0.45}, Case{"30", 0.9, 1.0}}) {
		SCOPED_TRACE(std::string("--gain ") + test.gain);
		std::vector<std::vector<bar_figures>> figures;
		ASSERT_TRUE(measure_bar_levels(fRoot, {{20, 2, false}}, fSignals, {"--gain", test.gain},
		                               figures, fError))
		    << fError;
		EXPECT_GE(figures[0][0].toneShare, test.lowest);
		EXPECT_LE(figures[0][0].toneShare, test.highest);
	}
}
