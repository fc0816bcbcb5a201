// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds the MPD follower's title rule the songs any MPD (or anything that answers on its port)
// could describe. Each line of the input is one "Name: value" pair of an answer to currentsong,
// read into songs by libmpdclient as the follower reads them; a "file" pair starts the next song.
// Whatever bytes the tags hold, the title that reaches the add-on must have no control byte, no
// spaces around it, fit the FrontEnd record, and be UTF-8 when the tags were.

#include <player/mpd/MpdTitle.h>

#include <mpd/client.h>

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

constexpr size_t kMostTitleBytes = 103;

[[noreturn]] void fail(const std::string& what, const std::string& title)
{
	std::fprintf(stderr, "mpd_songs: %s: '%s'\n", what.c_str(), title.c_str());
	std::abort();
}

bool valid_utf8(const char* text)
{
	return text == nullptr || g_utf8_validate(text, -1, nullptr);
}

void check(const mpd_song& song)
{
	const std::string title = mpd_song_title(song);
	for (char c : title)
		if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F)
			fail("a control byte in the title", title);
	if (title.size() > kMostTitleBytes)
		fail("a title longer than the record holds", title);
	if (!title.empty() && (title.front() == ' ' || title.back() == ' '))
		fail("spaces around the title", title);
	const bool tagsValid = valid_utf8(mpd_song_get_tag(&song, MPD_TAG_ARTIST, 0)) &&
	                       valid_utf8(mpd_song_get_tag(&song, MPD_TAG_TITLE, 0)) &&
	                       valid_utf8(mpd_song_get_tag(&song, MPD_TAG_NAME, 0)) &&
	                       valid_utf8(mpd_song_get_uri(&song));
	if (tagsValid && !valid_utf8(title.c_str()))
		fail("UTF-8 tags gave a title that is not", title);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
	mpd_song* song = nullptr;
	for (std::string line; std::getline(input, line);) {
		const size_t colon = line.find(": ");
		const std::string name = line.substr(0, colon);
		const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
		const mpd_pair pair{name.c_str(), value.c_str()};
		if (song != nullptr && mpd_song_feed(song, &pair))
			continue;
		if (song != nullptr) {
			check(*song);
			mpd_song_free(song);
			song = nullptr;
		}
		if (name == "file")
			song = mpd_song_begin(&pair);
	}
	if (song != nullptr) {
		check(*song);
		mpd_song_free(song);
	}
	return 0;
}
