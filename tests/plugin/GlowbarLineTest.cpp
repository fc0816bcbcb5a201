// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on against an emulated module on a line that runs at the real rate, 19200 baud or the
// faster speeds a module takes, and honours the discard at the end of every frame: no command
// may ever be cut, at any offered size, with or without the title.

#include <mtxorb/ModuleEmulator.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TestPlayer.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct line_case
{
	int columns, rows;
	bool title;
	int32 bitsPerSecond = 19200; // the module's and the add-on's
};

std::string case_name(const testing::TestParamInfo<line_case>& info)
{
	return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
	       (info.param.title ? "WithTitle" : "Bars") +
	       (info.param.bitsPerSecond != 19200 ? "At" + std::to_string(info.param.bitsPerSecond)
	                                          : "");
}

void PrintTo(const line_case& c, std::ostream* out)
{
	*out << c.columns << "x" << c.rows << (c.title ? " with title" : " bars") << " at "
	     << c.bitsPerSecond;
}

class GlowbarLineTest : public testing::TestWithParam<line_case>
{
protected:
	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
};

TEST_P(GlowbarLineTest, NoCommandIsEverCutOnTheLine)
{
	const line_case& c = GetParam();
	CTestPlayer player;
	// Wider than any display, so the title scrolls and is redrawn on every step.
	player.Service().SetTitle("A song title that is longer than forty columns, to scroll");
	CModuleEmulator module(c.columns, c.rows, c.bitsPerSecond);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	write_settings(c.columns, c.rows, "serial1", c.title, c.bitsPerSecond);

	CLoadedAddOn addOn;
	auto plugin = addOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());

	// The player's frames: levels that change all the time, so every frame draws new bars.
	std::atomic<bool> playing = true;
	std::thread feeder([&] {
		CTestFrame frame(2, 0);
		for (int n = 0; playing; n++) {
			for (size_t i = 0; i < frame.bands.size(); i++)
				frame.bands[i] = static_cast<uint8>((i * 37 + n * 101) % 256);
			plugin->Render(&frame.info);
			snooze(20000);
		}
	});
	const bigtime_t start = system_time();
	while (system_time() - start < 3000000 && module.Stats().cut == 0)
		snooze(50000);
	playing = false;
	feeder.join();
	plugin->Cleanup();
	// The render loop is what is measured. A pseudo-terminal reports no queued output, so
	// closing the port discards at once what the emulated line still carries (the clear of
	// Cleanup): the counts are taken before.
	const module_stats stats = module.Stats();
	plugin.reset();

	EXPECT_EQ(stats.cut, 0u) << stats.flushed_bytes << " bytes discarded before they left, "
	                         << stats.frames << " whole frames in " << stats.seconds << " s";
	EXPECT_EQ(stats.unknown, 0u);
	EXPECT_EQ(stats.speed_mismatch, 0u); // the add-on's port at the module's speed
	EXPECT_GT(stats.commands, 20u);      // the line was busy all along
	if (!c.title) {                      // a frame: bars over every column, whole
		EXPECT_GT(stats.frames, 10u);
	}
}

INSTANTIATE_TEST_SUITE_P(
    OfferedSizes, GlowbarLineTest,
    testing::Values(line_case{20, 2, false}, line_case{40, 2, false}, line_case{20, 4, false},
                    line_case{40, 4, false}, line_case{20, 2, true}, line_case{40, 2, true},
                    line_case{20, 4, true}, line_case{40, 4, true}, line_case{20, 2, false, 115200},
                    line_case{40, 4, false, 57600}, line_case{40, 2, true, 115200},
                    line_case{20, 4, true, 9600}),
    case_name);

} // namespace
