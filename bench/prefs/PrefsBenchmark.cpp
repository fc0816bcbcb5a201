// SPDX-License-Identifier: GPL-2.0-or-later
// The time from the player's Prefs(false) to the preferences window's first complete draw,
// with windows off screen: the window found among the process's windows, then synchronised,
// which returns once everything it was asked to draw is drawn. Each window is cancelled before
// the next opens.

#include <bench/support/BenchTable.h>
#include <bench/support/EmulatedAddOn.h>

#include <OS.h>
#include <WindowTesting.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kOpenings = 10;

} // namespace

int main()
{
	CEmulatedAddOn lcd(20, 2, false, "offscreen");
	VisualizationPlugin& plugin = lcd.Plugin();
	plugin.Init();

	std::vector<double> times;
	for (int i = 0; i < kOpenings; i++) {
		const bigtime_t asked = system_time();
		plugin.Prefs(false);
		BMessenger window;
		while (!window.IsValid() && system_time() - asked < 10000000) {
			window = find_window("LCD Settings");
			if (!window.IsValid())
				snooze(100);
		}
		if (!window.IsValid() || !sync_window(window)) {
			std::fprintf(stderr, "glowbar-bench: the preferences window did not come up\n");
			return 1;
		}
		times.push_back(double(system_time() - asked) / 1000.0);
		post_click_on_view(window, "CancelButton");
		wait_for_window_to_close(window);
	}
	plugin.Cleanup();

	// The first opening also loads the fonts and starts the display thread.
	const double first = times.front();
	std::sort(times.begin(), times.end());
	print_bench_row("prefs", "20x2, off screen", "Prefs(false) to first complete draw, first",
	                first, "ms");
	print_bench_row("prefs", "20x2, off screen", "Prefs(false) to first complete draw, median",
	                times[times.size() / 2], "ms");
	print_bench_row("prefs", "20x2, off screen", "Prefs(false) to first complete draw, worst",
	                times.back(), "ms");
	return 0;
}
