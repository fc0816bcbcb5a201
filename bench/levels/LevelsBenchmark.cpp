// SPDX-License-Identifier: GPL-2.0-or-later
// What the bars show of tones, pink noise and music at 20x2 and 40x4, with and without the
// title: the built player plays each signal into the built add-on on emulated modules, and the
// bar heights on their screens give the figures the level test holds them to.

#include <bench/support/BenchTable.h>
#include <tests/harness/BarLevels.h>
#include <tests/harness/TemporaryFolder.h>

#include <cstdio>
#include <string>
#include <vector>

int main()
{
	CTemporaryFolder root(kXdgConfig | kXdgRuntime);
	std::vector<level_signal> signals;
	std::string error;
	std::vector<std::vector<bar_figures>> figures;
	const std::vector<bar_size> sizes = level_sizes();
	if (!write_level_signals(root.Path(), signals, error) ||
	    !measure_bar_levels(root, sizes, signals, {}, figures, error)) {
		std::fprintf(stderr, "glowbar-bench: %s\n", error.c_str());
		return 0;
	}
	for (size_t s = 0; s < sizes.size(); s++) {
		for (size_t i = 0; i < signals.size(); i++) {
			const std::string name = sizes[s].Name() + " " + signals[i].name;
			const bar_figures& seen = figures[s][i];
			switch (signals[i].kind) {
			case level_signal_kind::tone:
				print_bench_row("levels", name, "its column, lowest share of the height",
				                100 * seen.toneShare, "%");
				break;
			case level_signal_kind::pink_noise:
				print_bench_row("levels", name, "columns to 7 kHz, tallest over lowest",
				                seen.pinkSpread, "x");
				break;
			case level_signal_kind::music:
				print_bench_row("levels", name, "tallest column full, share of looks",
				                100 * seen.fullShare, "%");
				print_bench_row("levels", name, "median column, share of the height",
				                100 * seen.medianShare, "%");
				print_bench_row("levels", name, "every column 0, after the music", seen.silentAfter,
				                "s");
				break;
			}
		}
	}
	return 0;
}
