// SPDX-License-Identifier: GPL-2.0-or-later

#include "DemoSource.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBeat = 0.5; // 120 beats a minute
constexpr double kBar = 4.0 * kBeat;
constexpr double kNyquist = CDemoSource::kSampleRate / 2.0;

// A minor, F, C, G: the roots as MIDI notes, one chord a bar.
constexpr std::array<int, 4> kRoots = {45, 41, 48, 43};
constexpr std::array<std::array<int, 3>, 4> kTriads = {
    {{0, 3, 7}, {0, 4, 7}, {0, 4, 7}, {0, 4, 7}}};

double note_hz(int midi)
{
	static const std::array<double, 128> kNoteHz = [] {
		std::array<double, 128> table;
		for (int note = 0; note < 128; note++)
			table[note] = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
		return table;
	}();
	return kNoteHz[midi & 127];
}

// Noise that depends only on the frame, so any stretch of the track can be made on its own.
double noise(int64 frame)
{
	uint64 x = uint64(frame) * 0x9E3779B97F4A7C15ull;
	x ^= x >> 31;
	x *= 0xBF58476D1CE4E5B9ull;
	x ^= x >> 29;
	return double(x >> 11) / double(1ull << 52) - 1.0;
}

// A band-limited sawtooth-like tone: the first harmonics that stay under the Nyquist frequency,
// each from the two before it (sin((h + 1)x) = 2 cos(x) sin(hx) - sin((h - 1)x)).
double rich_tone(double hz, double t, int harmonics)
{
	const double phase = kTwoPi * std::fmod(hz * t, 1.0);
	const double twiceCos = 2.0 * std::cos(phase);
	double previous = 0.0, current = std::sin(phase), sum = 0.0;
	for (int h = 1; h <= harmonics && h * hz < kNyquist * 0.9; h++) {
		sum += current / h;
		const double next = twiceCos * current - previous;
		previous = current;
		current = next;
	}
	return sum;
}

double kick(double since)
{
	// The pitch falls from 160 Hz to 30 Hz, which reaches the lowest bands.
	const double decay = 0.04;
	const double phase = kTwoPi * (30.0 * since + 130.0 * decay * (1.0 - std::exp(-since / decay)));
	return std::sin(phase) * std::exp(-since / 0.3);
}

struct Frame
{
	double left;
	double right;
};

Frame demo_frame(int64 frame)
{
	const double t = double(frame) / CDemoSource::kSampleRate;
	const int bar = int(t / kBar);
	const double inBar = t - bar * kBar;
	const int chord = bar % 4;
	const int section = bar / 8; // the arrangement changes every 16 seconds
	const double inBeat = std::fmod(inBar, kBeat);
	const int beat = int(inBar / kBeat);
	const double inEighth = std::fmod(inBar, kBeat / 2);
	const int eighth = int(inBar / (kBeat / 2));
	const double inSixteenth = std::fmod(inBar, kBeat / 4);
	const int sixteenth = int(inBar / (kBeat / 4));

	double centre = 0.0, left = 0.0, right = 0.0;

	// Kick on one and three, on every beat from the second section.
	if (beat % 2 == 0 || section >= 1)
		centre += 0.55 * kick(inBeat);

	// Snare on two and four: a tone and a burst of noise.
	if (beat % 2 == 1) {
		const double envelope = std::exp(-inBeat / 0.08);
		centre += envelope * (0.15 * std::sin(kTwoPi * 190.0 * inBeat) + 0.2 * noise(frame));
	}

	// Bass: root and octave in eighths, an octave under the chord.
	{
		const double hz = note_hz(kRoots[chord] - 12 + (eighth % 2) * 12);
		const double envelope = std::exp(-inEighth / 0.2);
		centre += 0.3 * envelope * rich_tone(hz, t, 4);
	}

	// Chords: a held triad, one note to each side.
	{
		const double swell = 0.6 + 0.4 * std::sin(std::numbers::pi * inBar / kBar);
		for (int i = 0; i < 3; i++) {
			const double tone =
			    0.05 * swell * rich_tone(note_hz(kRoots[chord] + 12 + kTriads[chord][i]), t, 10);
			(i == 1 ? left : right) += tone;
			centre += 0.5 * tone;
		}
	}

	// Arpeggio: sixteenths over the chord, climbing four octaves in a bar (falling in odd
	// sections), panned back and forth.
	{
		const int step = section % 2 == 0 ? sixteenth : 15 - sixteenth;
		const int octave = step * 5 / 16;
		const int midi = kRoots[chord] + 12 + kTriads[chord][step % 3] + 12 * octave;
		const double envelope = std::exp(-inSixteenth / 0.07);
		const double tone = 0.12 * envelope * rich_tone(note_hz(midi), t, 3);
		const double pan = 0.5 + 0.4 * std::sin(kTwoPi * t / 7.0);
		left += tone * (1.0 - pan);
		right += tone * pan;
	}

	// Hi-hats on the eighths, open on the last one of a bar; differenced noise leans to the
	// top of the spectrum.
	{
		const double length = eighth == 7 ? 0.12 : 0.03;
		const double hat = 0.18 * std::exp(-inEighth / length) * (noise(frame) - noise(frame - 1));
		left += 0.4 * hat;
		right += 0.6 * hat;
	}

	// A crash at the start of every fourth bar.
	if (bar % 4 == 0)
		centre += 0.1 * std::exp(-inBar / 0.8) * (noise(frame) - noise(frame - 1));

	// Fade in and out so the track starts and ends cleanly.
	const double total = double(CDemoSource::kFrameCount) / CDemoSource::kSampleRate;
	const double fade = std::clamp(std::min(t / 0.05, (total - t) / 1.0), 0.0, 1.0);
	return {std::tanh(centre + left) * fade, std::tanh(centre + right) * fade};
}

} // namespace

int64 CDemoSource::Read(float* samples, int64 frames)
{
	frames = std::min(frames, kFrameCount - fPosition);
	for (int64 i = 0; i < frames; i++) {
		const Frame frame = demo_frame(fPosition + i);
		samples[2 * i] = float(frame.left);
		samples[2 * i + 1] = float(frame.right);
	}
	fPosition += frames;
	return frames;
}
