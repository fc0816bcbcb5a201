// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

// Writes a test file of sines, one frequency per channel, with libsndfile; format is an
// SF_FORMAT_ major | subtype value. Returns false (and says why in error) when the library
// cannot write it. The title and the artist go in the file's tags when they are not empty.
bool write_tone_file(const std::string& path, int format, int sampleRate,
                     const std::vector<double>& channelHz, double seconds, const std::string& title,
                     std::string& error, const std::string& artist = std::string());
