// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

struct mpd_song;

// The title the player serves for MPD's current song: "Artist - Title" from its tags, else its
// Title, else a stream's Name, else the file's name without its folder and extension. Tags can
// hold any bytes: control characters become spaces, blank tags count as none, and the text is cut
// at a character to what the FrontEnd record holds.
std::string mpd_song_title(const mpd_song& song);

// The rule on the tags as given; null for a tag the song does not have.
std::string mpd_title_from(const char* artist, const char* title, const char* name,
                           const char* uri);
