// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/StatusText.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
	std::vector<std::string> lines;
	size_t start = 0;
	for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
		lines.push_back(text.substr(start, end - start));
	return lines;
}

} // namespace

TEST(StatusTextTest, PlayTimesReadAsMinutesAndSeconds)
{
	struct Case
	{
		bigtime_t time;
		const char* text;
	};
	for (const Case& test : {Case{0, "0:00"}, Case{59999999, "0:59"}, Case{60000000, "1:00"},
	                         Case{3725000000, "62:05"}, Case{-1, "-:--"}})
		EXPECT_EQ(format_play_time(test.time), test.text) << test.time;
}

TEST(StatusTextTest, TheProgressBarFillsWithTheElapsedTime)
{
	CPlayerState::Snapshot state;
	state.title = "Song";
	state.elapsed = 30000000;
	state.total = 120000000;
	state.track = 2;
	state.trackCount = 3;
	const auto lines = lines_of(render_status(state, 60, true));
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0], "playing 2/3  Song");
	EXPECT_EQ(lines[1].size(), 60u);
	const size_t filled = std::count(lines[1].begin(), lines[1].end(), '#');
	const size_t empty = std::count(lines[1].begin(), lines[1].end(), '-');
	EXPECT_NEAR(double(filled) / double(filled + empty), 0.25, 0.03);
	EXPECT_NE(lines[1].find("] 0:30 / 2:00"), std::string::npos);
	EXPECT_NE(lines[2].find("p preferences"), std::string::npos);

	state.paused = true;
	state.total = -1;
	state.trackCount = 1;
	const auto paused = lines_of(render_status(state, 60, false));
	EXPECT_EQ(paused[0], "paused  Song");
	EXPECT_EQ(std::count(paused[1].begin(), paused[1].end(), '#'), 0);
	EXPECT_NE(paused[1].find("0:30 / -:--"), std::string::npos);
	EXPECT_EQ(paused[2].find("p preferences"), std::string::npos);
	EXPECT_NE(paused[2].find("b back  n next"), std::string::npos) << paused[2];

	// After the last track, what was last shown does not stay as if it still played.
	state.ended = true;
	EXPECT_EQ(lines_of(render_status(state, 60, false))[0], "ended, no next track  Song");
}

TEST(StatusTextTest, LongTitlesAreCutToTheWidthWithoutSplittingCharacters)
{
	CPlayerState::Snapshot state;
	state.title = std::string(10, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(50, 'y');
	const auto lines = lines_of(render_status(state, 20, false));
	EXPECT_EQ(lines[0], "playing xxxxxxxxxx\xC3\xA9\xC3\xA9");
	for (const std::string& line : lines)
		EXPECT_LE(line.size(), 24u);
}
