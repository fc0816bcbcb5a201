// SPDX-License-Identifier: GPL-2.0-or-later
// The title served for MPD's song, from whatever bytes its tags hold, and the address given to
// --follow-mpd as libmpdclient takes it.

#include <player/mpd/MpdFollower.h>
#include <player/mpd/MpdTitle.h>

#include <gtest/gtest.h>

TEST(MpdTitleTest, TakesArtistAndTitleElseTitleElseNameElseTheFilesName)
{
	const std::string longTitle(200, 'x');
	// Spaces where the cut falls are cut as well.
	const std::string spaced = std::string(100, 'x') + std::string(10, ' ') + "y";
	// "é" is two bytes: a cut at the record's 103 bytes falls inside the one that ends there.
	std::string accented = std::string(102, 'a') + "é";
	const struct
	{
		const char* artist;
		const char* title;
		const char* name;
		const char* uri;
		std::string expected;
	} cases[] = {
	    {"Artist", "Song", "Radio", "music/a.flac", "Artist - Song"},
	    {nullptr, "Song", "Radio", "music/a.flac", "Song"},
	    {"Artist", nullptr, "Radio", "music/a.flac", "Radio"},
	    {"Artist", "  ", nullptr, "music/folder/01 Track.one.ogg", "01 Track.one"},
	    {nullptr, nullptr, nullptr, "http://radio.example/stream", "stream"},
	    {nullptr, nullptr, nullptr, ".hidden", ".hidden"},
	    {nullptr, nullptr, nullptr, "music/", "music"},
	    {nullptr, nullptr, nullptr, nullptr, ""},
	    {nullptr, nullptr, nullptr, "/\x0e song .flac", "song"},
	    {"A\tB", "Line\nbreak\x1b[2J\x7f", nullptr, "x.wav", "A B - Line break [2J"},
	    {nullptr, longTitle.c_str(), nullptr, "x.wav", std::string(103, 'x')},
	    {nullptr, spaced.c_str(), nullptr, "x.wav", std::string(100, 'x')},
	    {nullptr, accented.c_str(), nullptr, "x.wav", std::string(102, 'a')},
	    {nullptr, "\xff\xfe bytes", nullptr, "x.wav", "\xff\xfe bytes"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.expected);
		EXPECT_EQ(mpd_title_from(test.artist, test.title, test.name, test.uri), test.expected);
	}
}

TEST(MpdTitleTest, SplitsTheAddressAsMpcNamesIt)
{
	const struct
	{
		const char* address;
		bool valid;
		const char* host;
		unsigned port;
	} cases[] = {
	    {"", true, "", 0},
	    {"box", true, "box", 0},
	    {"box:6601", true, "box", 6601},
	    {"secret@box:6601", true, "secret@box", 6601},
	    {"pass:word@box", true, "pass:word@box", 0},
	    {"/run/mpd/socket", true, "/run/mpd/socket", 0},
	    {"secret@/run/mpd/socket", true, "secret@/run/mpd/socket", 0},
	    {"@mpd", true, "@mpd", 0},
	    {"::1", true, "::1", 0},
	    {"box:", false, "", 0},
	    {"box:0", false, "", 0},
	    {"box:65536", false, "", 0},
	    {"box:66x", false, "", 0},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.address);
		std::string host;
		unsigned port = 1;
		ASSERT_EQ(CMpdFollower::SplitAddress(test.address, host, port), test.valid);
		if (test.valid) {
			EXPECT_EQ(host, test.host);
			EXPECT_EQ(port, test.port);
		}
	}
}
