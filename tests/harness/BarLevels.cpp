// SPDX-License-Identifier: GPL-2.0-or-later

#include "BarLevels.h"

#include <mtxorb/ModuleEmulator.h>
#include <player/engine/BandAnalyzer.h>
#include <settings/GlowbarSettings.h>
#include <tests/harness/PinkNoise.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <OS.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <numeric>

namespace {

constexpr double kToneSeconds = 7.0;
constexpr double kMusicSeconds = 20.0;
constexpr double kSilenceSeconds = 4.0;
// Looks stop this long before the sound ends: the frames shown lag the sound by half a window.
constexpr double kEndMargin = 0.25;
constexpr bigtime_t kLookInterval = 20000;
constexpr float kPinkTopHz = 7000.0f;
const char* const kPlaying = "glowbar-player: playing '";

struct music_piece
{
	const char* name;
	const char* path;
	double from; // seconds into the piece
};

// Freely licensed music from Debian's games, each in a style of its own, taken where it plays
// on: a chiptune-like platform tune, a calm puzzle theme, two strategy-game pieces (rock, and
// orchestral) that come as 22 kHz MP3.
const music_piece kMusic[] = {
    {"abe game", "/usr/share/games/abe/sounds/game.ogg", 10.0},
    {"hex-a-hop", "/usr/share/games/hex-a-hop/hex-a-hop/music-game.ogg", 60.0},
    {"asc wars", "/usr/share/games/asc/music/machine_wars.mp3", 30.0},
    {"asc frontiers", "/usr/share/games/asc/music/frontiers.mp3", 300.0},
};

// kMusicSeconds of the piece from its start point, in stereo, then silence.
bool write_music(const music_piece& piece, const std::string& path, level_signal& signal,
                 std::string& error)
{
	SF_INFO info{};
	SNDFILE* file = sf_open(piece.path, SFM_READ, &info);
	if (file == nullptr) {
		error = std::string("cannot read ") + piece.path +
		        " (./glowbar deps installs abe-data, hex-a-hop-data and asc-music)";
		return false;
	}
	const sf_count_t frames = sf_count_t(kMusicSeconds * info.samplerate);
	std::vector<float> read(size_t(frames) * info.channels);
	const bool seeked = sf_seek(file, sf_count_t(piece.from * info.samplerate), SEEK_SET) >= 0;
	const sf_count_t got = seeked ? sf_readf_float(file, read.data(), frames) : 0;
	sf_close(file);
	if (got != frames) {
		error = std::string("cannot read ") + std::to_string(kMusicSeconds) + " s of " +
		        piece.path + " from " + std::to_string(piece.from) + " s on";
		return false;
	}
	std::vector<float> stereo(size_t(frames + sf_count_t(kSilenceSeconds * info.samplerate)) * 2);
	for (sf_count_t i = 0; i < frames; i++) {
		stereo[size_t(i) * 2] = read[size_t(i) * info.channels];
		stereo[size_t(i) * 2 + 1] = read[size_t(i) * info.channels + (info.channels > 1)];
	}
	signal = {piece.name,    level_signal_kind::music, path, info.samplerate,
	          kMusicSeconds, kSilenceSeconds};
	return write_stereo_wav(path, info.samplerate, piece.name, stereo, error);
}

// A sine in both channels at dbfs (its peak against full scale).
std::vector<float> tone(float hz, float dbfs, int32 rate, double seconds)
{
	const float amplitude = std::pow(10.0f, dbfs / 20.0f);
	std::vector<float> frames(size_t(seconds * rate) * 2);
	for (size_t i = 0; i < frames.size() / 2; i++)
		frames[i * 2] = frames[i * 2 + 1] =
		    amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
	return frames;
}

// Pink noise, the same in both channels, about -20 dBFS: white noise from a fixed seed through
// Pink noise in both channels, at a level that leaves room below full scale.
std::vector<float> pink_noise(int32 rate, double seconds)
{
	std::vector<float> frames(size_t(seconds * rate) * 2);
	CPinkNoise noise(1);
	for (size_t i = 0; i < frames.size() / 2; i++)
		frames[i * 2] = frames[i * 2 + 1] = 0.05f * noise.Next();
	return frames;
}

struct look
{
	int32 track;    // 0 for the first
	double seconds; // since that track was announced
	std::vector<int32> heights;
};

// One size: its configuration, its module and the player drawing on it.
struct size_run
{
	bar_size size;
	std::unique_ptr<CModuleEmulator> module;
	std::unique_ptr<CPlayerProcess> player;
	std::vector<bigtime_t> trackStarts;
	std::vector<look> looks;
};

double median_share(std::vector<int32> heights, int32 pixels)
{
	std::sort(heights.begin(), heights.end());
	const size_t middle = heights.size() / 2;
	const double median =
	    heights.size() % 2 == 1 ? heights[middle] : 0.5 * (heights[middle - 1] + heights[middle]);
	return median / pixels;
}

bar_figures figures_for(const std::vector<look>& looks, int32 track, const level_signal& signal,
                        const bar_size& size)
{
	const CBandAnalyzer analyzer(signal.sampleRate, 2);
	const int32 step = CBandAnalyzer::kBands / size.columns;
	const int32 pixels = size.BarPixels();
	bar_figures figures;
	figures.toneShare = 1.0;
	std::vector<double> columnSums(size.columns, 0.0);
	int32 full = 0;
	double medians = 0;
	double silentFrom = -1;
	for (const look& seen : looks) {
		if (seen.track != track)
			continue;
		const int32 tallest = *std::max_element(seen.heights.begin(), seen.heights.end());
		if (seen.seconds >= signal.soundSeconds) {
			if (tallest > 0)
				silentFrom = -1;
			else if (silentFrom < 0)
				silentFrom = seen.seconds - signal.soundSeconds;
			continue;
		}
		if (seen.seconds < kSettleSeconds || seen.seconds > signal.soundSeconds - kEndMargin)
			continue;
		figures.looks++;
		if (signal.kind == level_signal_kind::tone) {
			const int32 column = analyzer.BandOf(signal.toneHz) / step;
			figures.toneShare = std::min(figures.toneShare, double(seen.heights[column]) / pixels);
		}
		full += tallest == pixels;
		medians += median_share(seen.heights, pixels);
		for (int32 column = 0; column < size.columns; column++)
			columnSums[column] += seen.heights[column];
	}
	if (figures.looks == 0)
		return figures;
	figures.fullShare = double(full) / figures.looks;
	figures.medianShare = medians / figures.looks;
	figures.silentAfter = silentFrom;
	double highest = 0, lowest = 1e9;
	for (int32 column = 0; column < size.columns; column++) {
		if (analyzer.BandHighHz(column * step + step - 1) > kPinkTopHz)
			break;
		highest = std::max(highest, columnSums[column]);
		lowest = std::min(lowest, columnSums[column]);
	}
	figures.pinkSpread = lowest > 0 ? highest / lowest : 1e9;
	return figures;
}

} // namespace

bool write_stereo_wav(const std::string& path, int32 rate, const std::string& title,
                      const std::vector<float>& frames, std::string& error)
{
	SF_INFO info{};
	info.samplerate = rate;
	info.channels = 2;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (file == nullptr) {
		error = "cannot write " + path + ": " + sf_strerror(nullptr);
		return false;
	}
	sf_set_string(file, SF_STR_TITLE, title.c_str());
	const sf_count_t count = sf_count_t(frames.size() / 2);
	const bool written = sf_writef_float(file, frames.data(), count) == count;
	if (!written)
		error = "cannot write " + path + ": " + sf_strerror(file);
	sf_close(file);
	return written;
}

std::string bar_size::Name() const
{
	return std::to_string(columns) + "x" + std::to_string(rows) + (title ? " title" : "");
}

std::vector<bar_size> level_sizes()
{
	return {{20, 2, false}, {20, 2, true}, {40, 4, false}, {40, 4, true}};
}

bool write_level_signals(const std::string& folder, std::vector<level_signal>& signals,
                         std::string& error)
{
	signals.clear();
	for (const music_piece& piece : kMusic) {
		level_signal signal;
		const std::string path = folder + "/music-" + std::to_string(signals.size()) + ".wav";
		if (!write_music(piece, path, signal, error))
			return false;
		signals.push_back(signal);
	}
	constexpr int32 kRate = 44100;
	for (float dbfs : {-6.0f, -30.0f}) {
		const std::string name = "1 kHz " + std::to_string(int(dbfs)) + " dBFS";
		const std::string path = folder + "/tone" + std::to_string(int(dbfs)) + ".wav";
		if (!write_stereo_wav(path, kRate, name, tone(1000.0f, dbfs, kRate, kToneSeconds), error))
			return false;
		signals.push_back({name, level_signal_kind::tone, path, kRate, kToneSeconds, 0, 1000.0f});
	}
	const std::string path = folder + "/pink.wav";
	if (!write_stereo_wav(path, kRate, "pink noise", pink_noise(kRate, kToneSeconds), error))
		return false;
	signals.push_back({"pink noise", level_signal_kind::pink_noise, path, kRate, kToneSeconds, 0});
	return true;
}

bool measure_bar_levels(const CTemporaryFolder& root, const std::vector<bar_size>& sizes,
                        const std::vector<level_signal>& signals,
                        const std::vector<std::string>& extraArguments,
                        std::vector<std::vector<bar_figures>>& figures, std::string& error)
{
	std::vector<size_run> runs;
	double playSeconds = 0;
	for (const level_signal& signal : signals)
		playSeconds += signal.soundSeconds + signal.silenceSeconds;
	for (const bar_size& size : sizes) {
		size_run run;
		run.size = size;
		std::string name = "levels-" + std::to_string(size.columns) + "x" +
		                   std::to_string(size.rows) + (size.title ? "-title" : "");
		const std::string config = root / (name + "-config");
		std::filesystem::create_directories(config);
		{
			CScopedEnvironment configHome("XDG_CONFIG_HOME", config);
			CGlowbarSettings settings;
			settings.fDisplayWidth = int8(size.columns);
			settings.fDisplayHeight = int8(size.rows);
			settings.fDisplaySongInfo = size.title;
			settings.fSerialDevice = name.c_str();
			if (settings.Write() != B_OK) {
				error = "cannot write the settings in " + config;
				return false;
			}
		}
		run.module = std::make_unique<CModuleEmulator>(size.columns, size.rows);
		if (run.module->InitCheck() != B_OK || run.module->Publish(name.c_str()) != B_OK) {
			error = "cannot publish the emulated module " + name;
			return false;
		}
		CPlayerProcess::Setup setup{{GLOWBAR_BIN_DIR "/glowbar-player", "--mute", "--verbose"},
		                            headless_environment(root)};
		setup.environment["XDG_CONFIG_HOME"] = config;
		setup.arguments.insert(setup.arguments.end(), extraArguments.begin(), extraArguments.end());
		for (const level_signal& signal : signals)
			setup.arguments.push_back(signal.path);
		runs.push_back(std::move(run));
		runs.back().player = std::make_unique<CPlayerProcess>(setup);
	}

	const bigtime_t deadline = system_time() + bigtime_t((playSeconds + 60.0) * 1e6);
	bool running = true;
	while (running && system_time() < deadline) {
		running = false;
		for (size_run& run : runs) {
			if (run.player->Wait(0))
				continue;
			running = true;
			const bigtime_t now = system_time();
			const std::string errors = run.player->Errors();
			size_t announced = 0;
			for (size_t at = errors.find(kPlaying); at != std::string::npos;
			     at = errors.find(kPlaying, at + 1))
				announced++;
			while (run.trackStarts.size() < announced)
				run.trackStarts.push_back(now);
			if (announced == 0)
				continue;
			const std::vector<std::string> rows = lines_of(run.module->RenderText());
			run.looks.push_back({int32(announced) - 1, double(now - run.trackStarts.back()) / 1e6,
			                     bar_heights(rows, run.size.title ? 1 : 0)});
		}
		snooze(kLookInterval);
	}

	figures.clear();
	for (size_run& run : runs) {
		const std::optional<int> exit = run.player->Wait(0);
		if (exit != 0 || run.trackStarts.size() != signals.size()) {
			error = run.size.Name() + ": the player " +
			        (exit ? "ended with " + std::to_string(*exit) : std::string("did not end")) +
			        " after " + std::to_string(run.trackStarts.size()) + " of " +
			        std::to_string(signals.size()) + " tracks: " + run.player->Errors();
			return false;
		}
		figures.emplace_back();
		for (size_t track = 0; track < signals.size(); track++)
			figures.back().push_back(
			    figures_for(run.looks, int32(track), signals[track], run.size));
	}
	return true;
}
