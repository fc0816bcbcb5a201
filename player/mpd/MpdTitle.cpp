// SPDX-License-Identifier: GPL-2.0-or-later

#include "MpdTitle.h"

#include <player/sdk/FrontEndProtocol.h>

#include <mpd/client.h>

namespace {

// The record's title field ends in a NUL byte.
constexpr size_t kMostTitleBytes = sizeof(FrontEndInfo::fTitle) - 1;

// The tag with control characters as spaces and without the spaces around it.
std::string cleaned(const char* tag)
{
	std::string text = tag != nullptr ? tag : "";
	for (char& c : text)
		if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F)
			c = ' ';
	const size_t first = text.find_first_not_of(' ');
	if (first == std::string::npos)
		return std::string();
	return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The file's name without folder and extension, cleaned as a tag; a name that is all extension
// stays whole.
std::string file_name(const char* uri)
{
	std::string name = uri != nullptr ? uri : "";
	while (!name.empty() && name.back() == '/')
		name.pop_back();
	const size_t slash = name.rfind('/');
	if (slash != std::string::npos)
		name.erase(0, slash + 1);
	const size_t dot = name.rfind('.');
	if (dot != std::string::npos && dot > 0)
		name.erase(dot);
	return cleaned(name.c_str());
}

// Cut to the record's room, never inside a UTF-8 character, never ending in a space.
std::string fitted(std::string text)
{
	if (text.size() <= kMostTitleBytes)
		return text;
	size_t end = kMostTitleBytes;
	while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
		end--;
	// Nor with the spaces that were inside before the cut.
	while (end > 0 && text[end - 1] == ' ')
		end--;
	text.resize(end);
	return text;
}

} // namespace

std::string mpd_title_from(const char* artist, const char* title, const char* name, const char* uri)
{
	const std::string byArtist = cleaned(artist), named = cleaned(title);
	if (!byArtist.empty() && !named.empty())
		return fitted(byArtist + " - " + named);
	if (!named.empty())
		return fitted(named);
	const std::string stream = cleaned(name);
	if (!stream.empty())
		return fitted(stream);
	return fitted(file_name(uri));
}

std::string mpd_song_title(const mpd_song& song)
{
	return mpd_title_from(mpd_song_get_tag(&song, MPD_TAG_ARTIST, 0),
	                      mpd_song_get_tag(&song, MPD_TAG_TITLE, 0),
	                      mpd_song_get_tag(&song, MPD_TAG_NAME, 0), mpd_song_get_uri(&song));
}
