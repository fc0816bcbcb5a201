// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <vector>

// The files the player's arguments stand for, in the order they play: a file as it is given; a
// folder's sound files, its folders' included, in the order of their names; a playlist's
// (.m3u, .m3u8) entries in its order, a relative one from the playlist's folder, folders and
// playlists in it taken the same way. What cannot be read, or holds nothing to play, is said in
// problems, a line each ("'x.m3u': No such file or directory").
std::vector<std::string> expand_track_arguments(const std::vector<std::string>& arguments,
                                                std::vector<std::string>& problems);

// Whether the file's name says it is a sound file libsndfile may read, by its extension.
bool has_sound_file_extension(const std::string& path);
