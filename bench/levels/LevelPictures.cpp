// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-level-pictures BIN_DIR OUT_FOLDER: the pictures of the bars that the help pages and
// the README show, drawn by the player's own emulated LCD: a sweep from 30 Hz to 12 kHz taken
// as it passes 2.7 kHz (the columns it has passed still falling), and a piece of music, each
// on 20x2 and on 40x4.

#include <settings/GlowbarSettings.h>
#include <tests/harness/BarLevels.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/TemporaryFolder.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32 kRate = 44100;
constexpr double kSweepSeconds = 6.0;
constexpr double kSweepFromHz = 30.0;
constexpr double kSweepToHz = 12000.0;
// Where the sweep is at 2.7 kHz, and where the music's gain has long settled.
constexpr double kSweepShot = 4.5;
constexpr double kMusicShot = 9.0;

// A sine at -12 dBFS whose frequency rises evenly in octaves.
std::vector<float> sweep()
{
	std::vector<float> frames(size_t(kSweepSeconds * kRate) * 2);
	const double octaves = std::log2(kSweepToHz / kSweepFromHz);
	const double amplitude = std::pow(10.0, -12.0 / 20.0);
	double phase = 0;
	for (size_t i = 0; i < frames.size() / 2; i++) {
		const double hz = kSweepFromHz * std::exp2(octaves * double(i) / (kSweepSeconds * kRate));
		phase += 2.0 * std::numbers::pi * hz / kRate;
		frames[i * 2] = frames[i * 2 + 1] = float(amplitude * std::sin(phase));
	}
	return frames;
}

bool picture(const CTemporaryFolder& root, const std::string& bin, const bar_size& size,
             const std::string& file, double seconds, const std::string& out)
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = int8(size.columns);
	settings.fDisplayHeight = int8(size.rows);
	settings.fDisplaySongInfo = false;
	if (settings.Write() != B_OK)
		return false;
	const std::string lcd =
	    "--emulate-lcd=" + std::to_string(size.columns) + "x" + std::to_string(size.rows);
	CPlayerProcess player({{bin + "/glowbar-player", file, "--mute", lcd, "--duration",
	                        std::to_string(seconds), "--png", out},
	                       headless_environment(root)});
	const std::optional<int> exit = player.Wait(60000000);
	if (exit != 0) {
		std::fprintf(stderr, "glowbar-level-pictures: %s: %s", out.c_str(),
		             player.Errors().c_str());
		return false;
	}
	std::printf("glowbar-level-pictures: %s\n", out.c_str());
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: glowbar-level-pictures BIN_DIR OUT_FOLDER\n");
		return 2;
	}
	CTemporaryFolder root(kXdgConfig | kXdgRuntime);
	std::vector<level_signal> signals;
	std::string error;
	const std::string sweepFile = root / "sweep.wav";
	if (!write_level_signals(root.Path(), signals, error) ||
	    !write_stereo_wav(sweepFile, kRate, "sweep", sweep(), error)) {
		std::fprintf(stderr, "glowbar-level-pictures: %s\n", error.c_str());
		return 1;
	}
	const std::string out = argv[2];
	bool made = true;
	for (const bar_size& size : {bar_size{20, 2, false}, bar_size{40, 4, false}}) {
		const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
		made =
		    picture(root, argv[1], size, sweepFile, kSweepShot, out + "/sweep-" + name + ".png") &&
		    picture(root, argv[1], size, signals[0].path, kMusicShot,
		            out + "/music-" + name + ".png") &&
		    made;
	}
	return made ? 0 : 1;
}
