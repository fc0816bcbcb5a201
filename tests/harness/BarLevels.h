// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the bars show of a sound, measured where the user sees it: the built player plays test
// signals (steady tones, pink noise, pieces of real music each followed by silence) into the
// built add-on, which draws on emulated modules of several sizes at once; the modules' screens
// are looked at every few milliseconds and each column's bar height read off them. The level
// test checks the figures, the benchmark prints them.

#include <SupportDefs.h>

#include <string>
#include <vector>

class CTemporaryFolder;

struct bar_size
{
	int32 columns;
	int32 rows;
	bool title; // the top row shows the song title, the bars the rows under it

	std::string Name() const;
	int32 BarPixels() const { return (rows - (title ? 1 : 0)) * 8; }
};

enum class level_signal_kind
{
	tone,
	pink_noise,
	music
};

struct level_signal
{
	std::string name;
	level_signal_kind kind;
	std::string path;      // the file the player plays
	int32 sampleRate;      // of the file
	double soundSeconds;   // the sound, then
	double silenceSeconds; // digital silence
	float toneHz = 0;      // for a tone
};

// What one size showed of one signal. Shares are of the bars' height; the looks counted are
// those from kSettleSeconds after the signal starts to just before its sound ends.
struct bar_figures
{
	// The column holding the tone: the lowest it stood.
	double toneShare = 0;
	// How often the tallest column stood at full height.
	double fullShare = 0;
	// The median column's height, averaged over the looks.
	double medianShare = 0;
	// The columns whose bands all lie up to 7 kHz: the tallest mean height over the lowest.
	double pinkSpread = 0;
	// From the end of the sound until every column stayed at 0; -1 when they never did.
	double silentAfter = -1;
	int32 looks = 0;
};

constexpr double kSettleSeconds = 3.0;

// The sizes measured: 20x2 and 40x4, bars only and under the title.
std::vector<bar_size> level_sizes();

// Writes the signals into folder: pieces of music from Debian's game packages (abe-data,
// hex-a-hop-data, asc-music) each followed by silence, then a 1 kHz tone at -6 and at -30 dBFS
// and pink noise. False, with the reason in error, when a piece is missing or a file cannot
// be written.
bool write_level_signals(const std::string& folder, std::vector<level_signal>& signals,
                         std::string& error);

// Writes interleaved stereo frames as a 16-bit WAV file with a title tag.
bool write_stereo_wav(const std::string& path, int32 rate, const std::string& title,
                      const std::vector<float>& frames, std::string& error);

// Plays the signals in order with the built player, once for each size at the same time, each
// on a module of its own published in root's ports folder, and returns the figures by size
// (outer) and signal (inner). extraArguments go to every player (--gain 0, say). False, with
// the reason in error, when a player could not run them all.
bool measure_bar_levels(const CTemporaryFolder& root, const std::vector<bar_size>& sizes,
                        const std::vector<level_signal>& signals,
                        const std::vector<std::string>& extraArguments,
                        std::vector<std::vector<bar_figures>>& figures, std::string& error);
