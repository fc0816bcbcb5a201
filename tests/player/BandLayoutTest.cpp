// SPDX-License-Identifier: GPL-2.0-or-later
// The player's band layout seen where it matters: through the built add-on, on an emulated
// module of 40 and of 20 columns, a tone lights the column of its pitch.

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ScreenText.h>
#include <player/engine/BandAnalyzer.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32 kSampleRate = 44100;
constexpr int kRows = 2;

// Lit dot rows of each column, bottom cell first.
std::vector<int> bar_heights(const CModuleScreen& screen)
{
	std::vector<int> heights(screen.Columns(), 0);
	for (int column = 0; column < screen.Columns(); column++)
		for (int row = 0; row < screen.Rows(); row++)
			for (uint8 dots : screen.DotsAt(column, row))
				heights[column] += dots != 0 ? 1 : 0;
	return heights;
}

// The column in the middle of the one run of columns taller than every other (a tone's
// neighbours may stand level with it), -1 when there is none.
int tallest_column(const std::vector<int>& heights)
{
	const auto highest = std::max_element(heights.begin(), heights.end());
	if (highest == heights.end() || *highest == 0)
		return -1;
	auto end = highest;
	while (end != heights.end() && *end == *highest)
		end++;
	if (std::find(end, heights.end(), *highest) != heights.end())
		return -1;
	return int((highest - heights.begin()) + (end - 1 - heights.begin())) / 2;
}

class BandLayoutTest : public testing::TestWithParam<int>
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(fModule.InitCheck(), B_OK);
		ASSERT_EQ(fModule.Publish("serial1"), B_OK);
		write_settings(GetParam(), kRows, "serial1", false);
		fPlugin = fAddOn.NewPlugin();
		ASSERT_TRUE(fPlugin->Init());
	}

	void TearDown() override
	{
		if (fPlugin)
			fPlugin->Cleanup();
	}

	// Plays a tone (0 Hz: digital silence) into the analyser and its frames into the add-on
	// until the module shows a picture that `shown` takes, or a deadline passes.
	bool Play(double hz, const std::function<bool(const std::vector<int>&)>& shown)
	{
		std::vector<float> hop(size_t(fAnalyzer.HopSize()) * 2);
		CTestFrame frame(2, 0);
		return wait_for([&] {
			for (int32 i = 0; i < fAnalyzer.HopSize(); i++, fFrame++) {
				const float sample = float(
				    0.5 * std::sin(2.0 * std::numbers::pi * hz * double(fFrame) / kSampleRate));
				hop[2 * i] = hop[2 * i + 1] = sample;
			}
			fAnalyzer.Push(hop.data(), fAnalyzer.HopSize());
			fAnalyzer.Analyze(frame.bands.data());
			fPlugin->Render(&frame.info);
			snooze(16000);
			return shown(bar_heights(fModule.Screen()));
		});
	}

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CModuleEmulator fModule{GetParam(), kRows};
	CLoadedAddOn fAddOn;
	std::unique_ptr<VisualizationPlugin> fPlugin;
	CBandAnalyzer fAnalyzer{kSampleRate, 2};
	int64 fFrame = 0;
};

TEST_P(BandLayoutTest, ASweepLightsTheColumnsLeftToRightUpToTheTreble)
{
	const int columns = GetParam();
	// Up to what the width must show: 5 kHz on 40 columns, 10 kHz on 20.
	std::vector<double> sweep = {40, 80, 160, 320, 640, 1250, 2500, 5000};
	if (columns == 20)
		sweep.push_back(10000);
	int previous = -1;
	for (double hz : sweep) {
		SCOPED_TRACE(hz);
		int lit = -1;
		const bool shown = Play(hz, [&](const std::vector<int>& heights) {
			lit = tallest_column(heights);
			return lit > previous;
		});
		EXPECT_TRUE(shown) << "the tallest column: " << lit << " after " << previous << "\n"
		                   << render_text(fModule.Screen());
		previous = std::max(previous, lit);
	}
	EXPECT_LT(previous, columns);

	// Digital silence empties every column.
	EXPECT_TRUE(Play(0, [](const std::vector<int>& heights) {
		return std::all_of(heights.begin(), heights.end(), [](int height) { return height == 0; });
	})) << render_text(fModule.Screen());
}

INSTANTIATE_TEST_SUITE_P(Widths, BandLayoutTest, testing::Values(40, 20),
                         [](const testing::TestParamInfo<int>& info) {
	                         return std::to_string(info.param) + "Columns";
                         });

} // namespace
