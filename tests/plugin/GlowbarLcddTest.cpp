// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on on LCDd: Debian's LCDd, started by the test on a port of its own, drives an
// emulated module through its MtxOrb driver (add-on -> LCDd -> MtxOrb -> emulator), or writes
// its frames as text; the size is LCDd's, whatever the settings say.

#include <tests/harness/AddOnFixture.h>
#include <tests/harness/LcddServer.h>
#include <tests/harness/TestPlayer.h>
#include <tests/harness/WaitFor.h>

#include <charset/LcddText.h>
#include <mtxorb/ModuleEmulator.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The settings' size: never LCDd's in these tests, so a drawing in LCDd's size shows where the
// size comes from.
constexpr int kSettingsColumns = 20;
constexpr int kSettingsRows = 2;

struct lcdd_size
{
	int32 columns;
	int32 rows;
};

size_t entries_in(const char* folder)
{
	size_t count = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
		count++;
	return count;
}

// Pixel rows lit in each column, from row `firstRow` down to the bottom.
std::vector<int32> lit_heights(const CModuleScreen& screen, int32 firstRow)
{
	std::vector<int32> heights(size_t(screen.Columns()), 0);
	for (int32 row = firstRow; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			for (uint8 dots : screen.DotsAt(column, row))
				heights[size_t(column)] += dots != 0 ? 1 : 0;
		}
	}
	return heights;
}

std::string row_codes(const CModuleScreen& screen, int32 row)
{
	std::string codes;
	for (int32 column = 0; column < screen.Columns(); column++)
		codes += char(screen.CodeAt(column, row));
	return codes;
}

// Bar lengths in multiples of 4 pixel rows, 0 up to the full `pixels`, over and over: lengths
// LCDd's bar arithmetic draws exactly on 2 and 4 rows. `shift` moves the pattern.
std::vector<int32> bar_pattern(int32 columns, int32 pixels, int32 shift = 0)
{
	std::vector<int32> lengths;
	for (int32 column = 0; column < columns; column++)
		lengths.push_back(4 * ((column + shift) % (pixels / 4 + 1)));
	return lengths;
}

// A frame whose levels give each column its length in `barRows` rows of 8 pixel rows.
CTestFrame frame_for(const std::vector<int32>& lengths, int32 barRows)
{
	CTestFrame frame(2, 0);
	const int32 columns = int32(lengths.size());
	const int32 step = kVisSpectrumBands / columns;
	for (int32 column = 0; column < columns; column++) {
		const int32 pixels = barRows * 8;
		const uint8 level = uint8((lengths[size_t(column)] * 255 + pixels - 1) / pixels);
		for (int32 channel = 0; channel < 2; channel++) {
			for (int32 band = column * step; band < (column + 1) * step; band++)
				frame.Band(channel, band) = level;
		}
	}
	return frame;
}

class GlowbarLcddTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (lcdd_driver_folder().empty())
			GTEST_SKIP() << "LCDd (Debian package lcdproc, ./glowbar deps) is not installed";
	}

	void TearDown() override
	{
		fPlaying = false;
		if (fFeeder.joinable())
			fFeeder.join();
		if (fPlugin)
			fPlugin->Cleanup();
		fPlugin.reset();
	}

	// LCDd with the MtxOrb driver on an emulated module of that size.
	void MakeServer(lcdd_size size)
	{
		fSize = size;
		fModule = std::make_unique<CModuleEmulator>(size.columns, size.rows);
		ASSERT_EQ(fModule->InitCheck(), B_OK);
		fServer = std::make_unique<CLcddServer>(
		    fFolder.Path(), "MtxOrb",
		    "Device=" + fModule->SlavePath() + "\nSize=" + std::to_string(size.columns) + "x" +
		        std::to_string(size.rows) + "\nType=lcd\nSpeed=19200\n");
	}

	// The add-on on the server with the title on, the player playing `frame` all along.
	void StartPlugin(const std::string& title, bool expectStarted = true)
	{
		fPlayer.Service().SetTitle(title.c_str());
		write_settings(kSettingsColumns, kSettingsRows, fServer->PortName().c_str(), true);
		fPlugin = fAddOn.NewPlugin();
		ASSERT_EQ(fPlugin->Init(), expectStarted);
		fFeeder = std::thread([this] {
			while (fPlaying) {
				{
					std::lock_guard<std::mutex> lock(fFrameLock);
					fPlugin->Render(&fFrame.info);
				}
				snooze(20000);
			}
		});
	}

	void Play(const CTestFrame& frame)
	{
		std::lock_guard<std::mutex> lock(fFrameLock);
		fFrame = frame;
		// The record points into the frame's own bands.
		fFrame.info.spectrum = fFrame.bands.data();
	}

	// The bars of `lengths` under the title row.
	bool ShowsBars(const std::vector<int32>& lengths) const
	{
		return lit_heights(fModule->Screen(), 1) == lengths;
	}

	// The top row shows the title from some offset, filling the row; -1 when it does not.
	int32 TitleOffset(const std::string& title) const
	{
		const std::string shown = row_codes(fModule->Screen(), 0);
		std::string cells = lcdd_text(title, 200);
		// A short title leaves the rest of the row blank.
		cells.resize(std::max(cells.size(), shown.size()), ' ');
		for (size_t offset = 0; offset + shown.size() <= cells.size(); offset++) {
			if (cells.compare(offset, shown.size(), shown) == 0)
				return int32(offset);
		}
		return -1;
	}

	std::string Seen() const
	{
		std::string heights = "heights:";
		for (int32 height : lit_heights(fModule->Screen(), 1))
			heights += " " + std::to_string(height);
		return fModule->RenderText() + heights + "\n" + fServer->Log().substr(0, 4000);
	}

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CTemporaryFolder fFolder;
	lcdd_size fSize{};
	std::unique_ptr<CModuleEmulator> fModule;
	std::unique_ptr<CLcddServer> fServer;
	CTestPlayer fPlayer;
	CLoadedAddOn fAddOn;
	std::unique_ptr<VisualizationPlugin> fPlugin;
	std::mutex fFrameLock;
	CTestFrame fFrame{2, 0}; // guarded by fFrameLock
	std::atomic<bool> fPlaying = true;
	std::thread fFeeder;
};

class GlowbarLcddSizeTest : public GlowbarLcddTest, public testing::WithParamInterface<lcdd_size>
{
};

TEST_P(GlowbarLcddSizeTest, BarsAndTitleLandInLcddsSizeAndTheTitleBounces)
{
	MakeServer(GetParam());
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	const std::vector<int32> lengths = bar_pattern(fSize.columns, (fSize.rows - 1) * 8);
	Play(frame_for(lengths, fSize.rows - 1));
	// Three characters wider than the display: it moves 0, 1, 2, 3, 2, 1, 0.
	std::string title = "Long title: ";
	while (int32(title.size()) < fSize.columns + 3)
		title += char('a' + title.size() % 26);
	StartPlugin(title);

	ASSERT_TRUE(wait_for([&] { return ShowsBars(lengths) && TitleOffset(title) == 0; })) << Seen();
	// The offsets the top row shows, one step at a time; a row caught while LCDd rewrites it
	// shows none.
	const std::vector<int32> bounce = {0, 1, 2, 3, 2, 1, 0};
	std::vector<int32> steps = {0};
	EXPECT_TRUE(wait_for([&] {
		const int32 offset = TitleOffset(title);
		if (offset >= 0 && offset != steps.back())
			steps.push_back(offset);
		return steps.size() >= bounce.size();
	})) << Seen();
	EXPECT_EQ(steps, bounce);
	EXPECT_TRUE(ShowsBars(lengths)) << Seen();

	const module_stats stats = fModule->Stats();
	EXPECT_EQ(stats.unknown, 0u);
	EXPECT_EQ(stats.cut, 0u);
	EXPECT_EQ(fServer->Log().find("huh?"), std::string::npos) << fServer->Log();

	// The size drawn was LCDd's; the settings keep their own.
	fPlaying = false;
	fFeeder.join();
	fPlugin->Cleanup();
	fPlugin.reset();
	expect_settings_file(kSettingsColumns, kSettingsRows, fServer->PortName(), true);
}

INSTANTIATE_TEST_SUITE_P(MtxOrbOnTheEmulator, GlowbarLcddSizeTest,
                         testing::Values(lcdd_size{20, 4}, lcdd_size{40, 2}),
                         [](const testing::TestParamInfo<lcdd_size>& info) {
	                         return std::to_string(info.param.columns) + "x" +
	                                std::to_string(info.param.rows);
                         });

TEST_F(GlowbarLcddTest, NoTitleBecomesACommandToLcdd)
{
	MakeServer({20, 4});
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	StartPlugin("start");
	std::vector<std::string> titles = hostile_titles();
	for (const char* more : {"\xFE\x58 command", "Caf\xC3\xA9 M\xFCller"})
		titles.push_back(more);
	titles.push_back(std::string(103, '"'));
	for (const std::string& title : titles) {
		fPlayer.Service().SetTitle(title.c_str());
		// LCDd's MtxOrb driver never sends its command byte as a character: 0xFE shows a space.
		std::string expected = lcdd_text(title, size_t(fSize.columns));
		for (char& cell : expected)
			cell = cell == char(0xFE) ? ' ' : cell;
		expected.resize(size_t(fSize.columns), ' ');
		EXPECT_TRUE(wait_for([&] { return row_codes(fModule->Screen(), 0) == expected; }))
		    << "title '" << title.substr(0, 30) << "'\n"
		    << Seen();
	}
	EXPECT_EQ(fModule->Stats().unknown, 0u);
	const std::string log = fServer->Log();
	for (const char* complaint : {"huh?", "Invalid command", "Could not parse"})
		EXPECT_EQ(log.find(complaint), std::string::npos) << complaint << "\n" << log;
	EXPECT_TRUE(fServer->Running());
}

TEST_F(GlowbarLcddTest, BarsComeBackAfterEveryRestartOfLcddWithoutLeaks)
{
	MakeServer({20, 4});
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	std::vector<int32> lengths = bar_pattern(fSize.columns, 24);
	Play(frame_for(lengths, 3));
	StartPlugin("Restarted");
	ASSERT_TRUE(wait_for([&] { return ShowsBars(lengths); })) << Seen();
	const size_t descriptors = entries_in("/proc/self/fd");
	const size_t threads = entries_in("/proc/self/task");

	CStderrCapture errors;
	bigtime_t slowest = 0;
	for (int restart = 1; restart <= 20; restart++) {
		fServer->Stop(restart % 2 == 0 ? SIGKILL : SIGTERM);
		// Other music while LCDd is away: only a new connection can bring it to the module.
		lengths = bar_pattern(fSize.columns, 24, restart);
		Play(frame_for(lengths, 3));
		ASSERT_TRUE(fServer->Start()) << fServer->Log();
		const bigtime_t answering = system_time();
		ASSERT_TRUE(wait_for([&] { return ShowsBars(lengths) && TitleOffset("Restarted") == 0; }))
		    << "restart " << restart << "\n"
		    << Seen();
		slowest = std::max(slowest, system_time() - answering);
	}
	// No alert: a line when LCDd goes and one when it is back, as a service's log has it.
	std::string said;
	const std::string port = fServer->PortName();
	for (int restart = 1; restart <= 20; restart++)
		said += "Glowbar: no LCD on '" + port + "'; looking for it about once a second\n" +
		        "Glowbar: found the LCD on '" + port + "'\n";
	EXPECT_EQ(errors.Text(), said);
	RecordProperty("slowest_return_us", std::to_string(slowest));
	EXPECT_EQ(entries_in("/proc/self/fd"), descriptors);
	EXPECT_EQ(entries_in("/proc/self/task"), threads);
}

TEST_F(GlowbarLcddTest, LcddAbsentAtInitIsReportedThenFoundWhenItComes)
{
	MakeServer({20, 4});
	const std::vector<int32> lengths = bar_pattern(fSize.columns, 24);
	Play(frame_for(lengths, 3));
	CStderrCapture errors;
	StartPlugin("Found", false);
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	EXPECT_TRUE(wait_for([&] { return ShowsBars(lengths) && TitleOffset("Found") == 0; }))
	    << Seen();
	const std::string text = errors.Text();
	EXPECT_NE(text.find("Can't open serial device '" + fServer->PortName() +
	                    "'\nReason: Connection refused"),
	          std::string::npos)
	    << text;
	// One alert: the connection tried again later is no news to the user.
	EXPECT_EQ(text.find("Can't open", text.find("Can't open") + 1), std::string::npos) << text;
}

TEST_F(GlowbarLcddTest, CleanupTakesTheScreenAwayAndReturnsAtOnceWhileLcddIsAway)
{
	MakeServer({20, 4});
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	const std::vector<int32> lengths = bar_pattern(fSize.columns, 24);
	Play(frame_for(lengths, 3));
	StartPlugin("Ours");
	ASSERT_TRUE(wait_for([&] { return ShowsBars(lengths); })) << Seen();
	fPlaying = false;
	fFeeder.join();

	// Without a screen of any client, LCDd shows its own.
	fPlugin->Cleanup();
	EXPECT_TRUE(wait_for([&] {
		return row_codes(fModule->Screen(), 0).find("LCDproc") != std::string::npos;
	})) << Seen();

	// Init draws again, on a new screen; with LCDd gone, Cleanup does not wait for it.
	ASSERT_TRUE(fPlugin->Init());
	CTestFrame frame = frame_for(lengths, 3);
	ASSERT_TRUE(wait_for([&] {
		fPlugin->Render(&frame.info);
		return ShowsBars(lengths);
	})) << Seen();
	fServer->Stop(SIGKILL);
	snooze(100000);
	const bigtime_t start = system_time();
	fPlugin->Cleanup();
	EXPECT_LT(system_time() - start, 500000);
}

TEST_F(GlowbarLcddTest, AnotherClientShowsAfterFiveSecondsOfSilenceAndOursWithTheMusic)
{
	MakeServer({20, 4});
	ASSERT_TRUE(fServer->Start()) << fServer->Log();
	const std::vector<int32> lengths = bar_pattern(fSize.columns, 24);
	Play(frame_for(lengths, 3));
	StartPlugin("Our music");
	ASSERT_TRUE(wait_for([&] { return ShowsBars(lengths) && TitleOffset("Our music") == 0; }))
	    << Seen();

	// LCDproc's own client with its uptime screen, of the usual priority.
	const std::string configuration =
	    write_configuration(fFolder.Path() + "/lcdproc.conf", "[lcdproc]\nForeground=yes\n");
	CDriverProcess other(
	    "/usr/bin/lcdproc",
	    {"-f", "-s", "127.0.0.1", "-p", std::to_string(fServer->Port()), "-c", configuration, "U"},
	    fFolder.Path() + "/lcdproc.log");
	const auto theirs = [&] {
		return TitleOffset("Our music") < 0 && lit_heights(fModule->Screen(), 1) != lengths;
	};
	// Ours while the music plays.
	snooze(2000000);
	EXPECT_FALSE(theirs()) << Seen();
	EXPECT_TRUE(other.Running()) << other.Log();

	const bigtime_t silence = system_time();
	Play(CTestFrame(2, 0));
	ASSERT_TRUE(wait_for([&] { return theirs(); })) << Seen() << other.Log();
	EXPECT_GE(system_time() - silence, 5000000);

	Play(frame_for(lengths, 3));
	EXPECT_TRUE(wait_for([&] { return ShowsBars(lengths) && TitleOffset("Our music") == 0; }))
	    << Seen();
}

struct text_size
{
	int32 columns;
	int32 rows;
	int32 drawnColumns; // the add-on draws 76 columns at most, one a band
};

class GlowbarLcddTextDriver : public testing::TestWithParam<text_size>
{
};

TEST_P(GlowbarLcddTextDriver, DrawsInTheSizeLcddReports)
{
	if (lcdd_driver_folder().empty())
		GTEST_SKIP() << "LCDd (Debian package lcdproc, ./glowbar deps) is not installed";
	const text_size size = GetParam();
	CTemporaryFolder xdg{kXdgConfig | kXdgRuntime};
	CTemporaryFolder folder;
	CLcddServer server(folder.Path(), "text",
	                   "Size=" + std::to_string(size.columns) + "x" + std::to_string(size.rows) +
	                       "\n");
	ASSERT_TRUE(server.Start()) << server.Log();
	write_settings(kSettingsColumns, kSettingsRows, server.PortName().c_str(), false);
	CLoadedAddOn addOn;
	std::unique_ptr<VisualizationPlugin> plugin = addOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	CTestFrame full(2, 255);
	std::string row(size_t(size.drawnColumns), '|');
	row.resize(size_t(size.columns), ' ');
	const std::vector<std::string> allBars(size_t(size.rows), row);
	EXPECT_TRUE(wait_for([&] {
		plugin->Render(&full.info);
		return server.TextFrame(size.columns, size.rows) == allBars;
	})) << server.Log().substr(0, 4000);
	plugin->Cleanup();
}

INSTANTIATE_TEST_SUITE_P(Sizes, GlowbarLcddTextDriver,
                         testing::Values(text_size{16, 2, 16}, text_size{80, 1, 76}),
                         [](const testing::TestParamInfo<text_size>& info) {
	                         return std::to_string(info.param.columns) + "x" +
	                                std::to_string(info.param.rows);
                         });

} // namespace
