// SPDX-License-Identifier: GPL-2.0-or-later
// Title mode through the built add-on: a test player answers the FrontEnd requests, the title
// and the bar rows under it arrive on a pseudo-terminal LCD.

#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TestPlayer.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::chrono;
using Bytes = std::vector<uint8_t>;

const Bytes kTitleRow = {0xFE, 0x47, 0x01, 0x01}; // cursor to column 0, row 0

struct title_draw
{
	std::string text; // what followed the cursor command, up to the next command
	steady_clock::time_point time;
};

// The complete title draws in `bytes`; with `times`, each with its arrival time.
std::vector<title_draw> title_draws(const Bytes& bytes,
                                    const std::vector<steady_clock::time_point>* times = nullptr)
{
	std::vector<title_draw> draws;
	for (long at = find_bytes(bytes, kTitleRow); at >= 0;
	     at = find_bytes(bytes, kTitleRow, at + 1)) {
		const size_t start = at + kTitleRow.size();
		size_t end = start;
		while (end < bytes.size() && bytes[end] != 0xFE)
			end++;
		if (end == bytes.size())
			break; // the draw is still arriving
		draws.push_back({std::string(bytes.begin() + start, bytes.begin() + end),
		                 times != nullptr ? (*times)[at] : steady_clock::time_point()});
	}
	return draws;
}

std::vector<title_draw> title_draws(const received_bytes& line)
{
	return title_draws(line.bytes, &line.times);
}

// The cells of bar row `row` (1 = under the title) in the last frame that drew it.
std::optional<Bytes> last_bar_row(const Bytes& bytes, int row, int width)
{
	const Bytes cursor = {0xFE, 0x47, 0x01, static_cast<uint8_t>(row + 1)};
	std::optional<Bytes> cells;
	for (long at = find_bytes(bytes, cursor); at >= 0; at = find_bytes(bytes, cursor, at + 1)) {
		if (at + 4 + width <= static_cast<long>(bytes.size()))
			cells = Bytes(bytes.begin() + at + 4, bytes.begin() + at + 4 + width);
	}
	return cells;
}

class GlowbarTitleTest : public CAddOnTest
{
protected:
	void StartPlugin(int width, int height, const char* title)
	{
		fPlayer.Service().SetTitle(title);
		write_settings(width, height, "serial1", true);
		fPlugin = fAddOn.NewPlugin();
		ASSERT_TRUE(fPlugin->Init());
	}

	void TearDown() override
	{
		if (fPlugin)
			fPlugin->Cleanup();
		fPlugin.reset();
	}

	// Waits until at least `count` title draws have arrived, and returns them all.
	std::vector<title_draw> WaitForTitleDraws(size_t count, seconds deadline = seconds(20))
	{
		fPort.WaitFor([&](const Bytes& bytes) { return title_draws(bytes).size() >= count; },
		              deadline);
		return title_draws(fPort.Received());
	}

	CTestPlayer fPlayer;
	std::unique_ptr<VisualizationPlugin> fPlugin;
};

TEST_F(GlowbarTitleTest, ShortTitleIsDrawnAndTheRestOfTheRowBlanked)
{
	StartPlugin(20, 2, "abc");
	const auto draws = WaitForTitleDraws(1);
	ASSERT_FALSE(draws.empty());
	EXPECT_EQ(draws[0].text, "abc" + std::string(17, ' '));
}

TEST_F(GlowbarTitleTest, TitleOfTheDisplaysWidthIsDrawnWholeAndNeverMoves)
{
	const std::string title = "Exactly twenty chars";
	ASSERT_EQ(title.size(), 20u);
	StartPlugin(20, 2, title.c_str());
	const auto draws = WaitForTitleDraws(3);
	ASSERT_GE(draws.size(), 3u);
	for (const title_draw& draw : draws)
		EXPECT_EQ(draw.text, title);
}

TEST_F(GlowbarTitleTest, LongTitleScrollsBackAndForthAtMostOneStepPerInterval)
{
	const std::string title = "Twenty-two characters!";
	ASSERT_EQ(title.size(), 22u);
	StartPlugin(20, 2, title.c_str());
	const auto draws = WaitForTitleDraws(6, seconds(30));
	ASSERT_GE(draws.size(), 6u);
	const size_t offsets[] = {0, 1, 2, 1, 0, 1};
	for (size_t i = 0; i < 6; i++) {
		EXPECT_EQ(draws[i].text, title.substr(offsets[i], 20)) << "step " << i;
		// Measured at the line, a few milliseconds from the add-on's own clock at most.
		if (i > 0) {
			EXPECT_GE(draws[i].time - draws[i - 1].time, milliseconds(480)) << "step " << i;
		}
	}
}

TEST_F(GlowbarTitleTest, NewTitleOfAnotherLengthIsDrawnFromItsStart)
{
	const std::string title = "A title much longer than the display";
	StartPlugin(20, 2, title.c_str());
	ASSERT_GE(WaitForTitleDraws(3).size(), 3u); // scrolled on by now
	fPlayer.Service().SetTitle("Short one");
	fPort.WaitFor([&](const Bytes& bytes) {
		const auto draws = title_draws(bytes);
		return !draws.empty() && draws.back().text.rfind("Short one", 0) == 0;
	});
	const auto draws = title_draws(fPort.Received());
	ASSERT_FALSE(draws.empty());
	EXPECT_EQ(draws.back().text, "Short one" + std::string(11, ' '));
}

TEST_F(GlowbarTitleTest, BarRowsUseTheBarCharactersUnderTheTitle)
{
	struct Case
	{
		int height;
		std::vector<Bytes> rows; // cells of columns 0-4 (levels 255, 200, 128, 32, 31), top first
	};
	const std::vector<Case> cases = {
	    {2, {{0x00, 0x06, 0x04, 0x01, ' '}}},
	    {4,
	     {{0x00, 0x02, ' ', ' ', ' '},
	      {0x00, 0x00, 0x04, ' ', ' '},
	      {0x00, 0x00, 0x00, 0x03, 0x02}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.height);
		StartPlugin(40, c.height, "Bars");
		CTestFrame frame(1, 0);
		const uint8 levels[] = {255, 200, 128, 32, 31};
		for (int band = 0; band < 5; band++)
			frame.Band(0, band) = levels[band];
		ASSERT_TRUE(fPlugin->Render(&frame.info));
		for (int row = 1; row < c.height; row++) {
			Bytes expected = c.rows[row - 1];
			expected.resize(40, ' ');
			EXPECT_TRUE(fPort.WaitFor([&](const Bytes& bytes) {
				return last_bar_row(bytes, row, 40) == expected;
			})) << "row "
			    << row;
		}
		fPlugin->Cleanup();
		fPlugin.reset();
		fPort.Forget();
	}
}

TEST_F(GlowbarTitleTest, OneRowDisplayShowsOnlyTheTitle)
{
	StartPlugin(20, 1, "Only the title");
	ASSERT_GE(WaitForTitleDraws(2).size(), 2u);
	const Bytes line = fPort.Bytes();
	EXPECT_EQ(find_bytes(line, {0xFE, 0x47, 0x01, 0x02}), -1);
	EXPECT_EQ(find_bytes(line, {0xFE, 0x3D}), -1);
}

TEST_F(GlowbarTitleTest, PlayerThatDoesNotAnswerNeitherStopsTheBarsNorHoldsUpCleanup)
{
	fPlayer.Service().SetAnswerHook([](const BMessage&, BMessage&) { return false; });
	StartPlugin(20, 2, "Never shown");
	CTestFrame frame(1, 255);
	ASSERT_TRUE(fPlugin->Render(&frame.info));
	EXPECT_TRUE(fPort.WaitFor(
	    [](const Bytes& bytes) { return last_bar_row(bytes, 1, 20) == Bytes(20, 0x00); }));
	EXPECT_TRUE(title_draws(fPort.Received()).empty());

	const auto start = steady_clock::now();
	fPlugin->Cleanup();
	// One request interval (500 ms) and the frame in progress, with room for a slow machine.
	EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
	fPlugin.reset();
}

TEST_F(GlowbarTitleTest, TitleFollowsThePlayerWhenItComesBack)
{
	StartPlugin(20, 2, "First run");
	ASSERT_GE(WaitForTitleDraws(1).size(), 1u);
	fPlayer.Stop();
	fPlayer.Start();
	fPlayer.Service().SetTitle("Second run");
	EXPECT_TRUE(fPort.WaitFor(
	    [](const Bytes& bytes) {
		    return find_bytes(bytes, Bytes{'S', 'e', 'c', 'o', 'n', 'd', ' ', 'r', 'u', 'n'}) >= 0;
	    },
	    seconds(20)));
}

TEST_F(GlowbarTitleTest, InitAfterCleanupRestartsTheTitle)
{
	StartPlugin(20, 2, "Round one");
	ASSERT_GE(WaitForTitleDraws(1).size(), 1u);
	fPlugin->Cleanup();
	fPlayer.Service().SetTitle("Round two");
	fPort.Forget();
	ASSERT_TRUE(fPlugin->Init());
	const auto draws = WaitForTitleDraws(1);
	ASSERT_FALSE(draws.empty());
	EXPECT_EQ(draws.back().text, "Round two" + std::string(11, ' '));
}

TEST_F(GlowbarTitleTest, SecondInitStartsNoSecondFrontEndThread)
{
	StartPlugin(20, 2, "Once");
	ASSERT_TRUE(fPlugin->Init());
	// One thread asks twice a second: six more requests take 2.5 s at least, two threads would
	// ask them in half the time.
	CTestFrontEndService& service = fPlayer.Service();
	const int32 before = service.CountRequests(MSG_FRONTEND_INFO);
	const bigtime_t start = system_time();
	ASSERT_TRUE(service.WaitForRequests(MSG_FRONTEND_INFO, before + 6, 20000000));
	EXPECT_GE(system_time() - start, 2400000);
}

TEST_F(GlowbarTitleTest, TitleBytesNeverBecomeCommandsOrControlCodes)
{
	// 0xFE would start a command ('X' is Clear), 0x0C and 0x08 are control bytes to a module.
	StartPlugin(20, 2,
	            "Ab\xFEXcd\x0C\x08"
	            "efgh");
	const auto draws = WaitForTitleDraws(2);
	ASSERT_GE(draws.size(), 2u);
	EXPECT_EQ(draws[0].text, "AbthXcd??efgh" + std::string(7, ' '));
	const Bytes received = fPort.Received().bytes;
	const Bytes clear = {0xFE, 0x58};
	EXPECT_EQ(find_bytes(received, clear, find_bytes(received, clear) + 1), -1)
	    << "the screen is cleared once, at start-up";
}

TEST_F(GlowbarTitleTest, Utf8AndLatin1TitlesShowAsTheModulesCells)
{
	// ü is in the module's font, é is not.
	StartPlugin(20, 2, "Caf\xC3\xA9 M\xC3\xBCller");
	auto draws = WaitForTitleDraws(1);
	ASSERT_FALSE(draws.empty());
	EXPECT_EQ(draws[0].text, "Cafe M\xF5ller" + std::string(9, ' '));

	fPlayer.Service().SetTitle("Caf\xE9 M\xFCller!");
	fPort.WaitFor([&](const Bytes& bytes) {
		const auto all = title_draws(bytes);
		return !all.empty() && all.back().text.substr(0, 12) == "Cafe M\xF5ller!";
	});
	draws = title_draws(fPort.Received());
	ASSERT_FALSE(draws.empty());
	EXPECT_EQ(draws.back().text, "Cafe M\xF5ller!" + std::string(8, ' ')) << "Latin-1";
}

TEST_F(GlowbarTitleTest, ScrollCountsCellsNotBytes)
{
	// 23 cells from 27 bytes: three steps to the end on 20 columns, not seven.
	const std::string title = "Gr\xC3\xBC\xC3\x9F"
	                          "e aus K\xC3\xB6ln, M\xC3\xBCller";
	const std::string cells = "Gr\xF5sse aus K\xEFln, M\xF5ller";
	ASSERT_EQ(cells.size(), 23u);
	StartPlugin(20, 2, title.c_str());
	const auto draws = WaitForTitleDraws(8, seconds(30));
	ASSERT_GE(draws.size(), 8u);
	const size_t offsets[] = {0, 1, 2, 3, 2, 1, 0, 1};
	for (size_t i = 0; i < 8; i++)
		EXPECT_EQ(draws[i].text, cells.substr(offsets[i], 20)) << "step " << i;
}

TEST_F(GlowbarTitleTest, RecordWithoutNulShowsAllHundredAndFourTitleBytes)
{
	uint8 record[116] = {};
	std::string title;
	for (int i = 0; i < 104; i++)
		title += static_cast<char>('A' + i % 26);
	memcpy(record + 12, title.data(), 104);
	fPlayer.Service().SetRecord(record);
	write_settings(40, 2, "serial1", true);
	fPlugin = fAddOn.NewPlugin();
	ASSERT_TRUE(fPlugin->Init());
	const auto draws = WaitForTitleDraws(2);
	ASSERT_GE(draws.size(), 2u);
	EXPECT_EQ(draws[0].text, title.substr(0, 40));
	EXPECT_EQ(draws[1].text, title.substr(1, 40));
}

} // namespace
