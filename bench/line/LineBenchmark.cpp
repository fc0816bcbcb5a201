// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on on an emulated 19200-baud 8N1 module, for each offered size, with bars alone and
// with the song title: complete frames a second, that as a share of what the line can carry,
// commands cut by the discard, bytes the discard threw away, and the time from a level change
// in Render to its bar reaching the module. Then bars at the faster speeds a module takes:
// frames a second and the share of the line's time in use, at 19200, 57600 and 115200 bit/s.

#include <bench/support/BenchTable.h>
#include <bench/support/EmulatedAddOn.h>
#include <tests/harness/TestPlayer.h>

#include <OS.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr bigtime_t kRunTime = 3000000;
constexpr bigtime_t kPlayerFramePeriod = 16667; // the player's 60 frames a second
constexpr bigtime_t kBarWaitLimit = 1000000;
// 19200 bit/s at 10 bit times a character (start, 8 data, stop).
constexpr double kLineCharactersPerSecond = 1920.0;

// A title wider than every display, so that it scrolls.
constexpr const char* kLongTitle = "The Glowbar benchmark title, long enough to scroll";

struct line_case
{
	int32 columns;
	int32 rows;
	bool title;
};

// Whether the topmost bar cell of column 0 shows any dot: a full bar lights it, a bar that has
// fallen below that row leaves it dark.
bool top_bar_cell_lit(const CModuleEmulator& module, const line_case& lcd)
{
	const CModuleScreen screen = module.Screen();
	const CModuleScreen::Glyph dots = screen.DotsAt(0, lcd.title ? 1 : 0);
	return std::any_of(dots.begin(), dots.end(), [](uint8 row) { return row != 0; });
}

double median(std::vector<double> values)
{
	if (values.empty())
		return 0;
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

void measure(const line_case& lcd, CTestPlayer& player)
{
	const std::string name = std::to_string(lcd.columns) + "x" + std::to_string(lcd.rows) +
	                         (lcd.title ? " title" : " bars");
	CEmulatedAddOn rig(lcd.columns, lcd.rows, lcd.title);
	VisualizationPlugin& plugin = rig.Plugin();
	CModuleEmulator& module = rig.Module();
	player.Service().SetTitle(kLongTitle);
	plugin.Init();

	CTestFrame empty(2, 0), full(2, 255);
	bigtime_t deadline = system_time() + kBarWaitLimit;
	while (module.Stats().frames == 0 && system_time() < deadline) {
		plugin.Render(&empty.info);
		snooze(kPlayerFramePeriod);
	}
	const module_stats first = module.Stats();

	// Levels drop until the top bar cell goes dark, then one frame lifts them to full: the
	// time until the module shows it is the latency the player's listener sees.
	std::vector<double> latencies;
	const bigtime_t end = system_time() + kRunTime;
	while (system_time() < end) {
		deadline = system_time() + kBarWaitLimit;
		while (top_bar_cell_lit(module, lcd) && system_time() < deadline) {
			plugin.Render(&empty.info);
			snooze(kPlayerFramePeriod);
		}
		const bigtime_t changed = system_time();
		bigtime_t nextFrame = changed + kPlayerFramePeriod;
		plugin.Render(&full.info);
		while (!top_bar_cell_lit(module, lcd) && system_time() < changed + kBarWaitLimit) {
			if (system_time() >= nextFrame) {
				plugin.Render(&full.info);
				nextFrame += kPlayerFramePeriod;
			}
			snooze(200);
		}
		latencies.push_back((system_time() - changed) / 1000.0);
	}
	plugin.Cleanup();
	const module_stats last = module.Stats();

	const uint64 frames = last.frames - first.frames;
	const double bytesPerFrame = frames > 0 ? double(last.bytes - first.bytes) / double(frames) : 0;
	const double lineLimit = bytesPerFrame > 0 ? kLineCharactersPerSecond / bytesPerFrame : 0;
	print_bench_row("line", name, "complete frames per second", last.frames_per_second, "1/s");
	print_bench_row("line", name, "line bytes per frame", bytesPerFrame, "B");
	print_bench_row("line", name, "share of the line's frame limit",
	                lineLimit > 0 ? 100.0 * last.frames_per_second / lineLimit : 0, "%");
	print_bench_row("line", name, "cut commands", double(last.cut), "");
	print_bench_row("line", name, "bytes discarded by flushes", double(last.flushed_bytes), "B");
	print_bench_row("line", name, "level change to bar shown, median", median(latencies), "ms");
	print_bench_row("line", name, "level change to bar shown, worst",
	                latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()),
	                "ms");
}

// Bars at a line speed: the frame rate follows the speed, less the fixed pause after each frame.
void measure_speed(int32 columns, int32 rows, int32 bitsPerSecond, CTestPlayer& player)
{
	const std::string name = std::to_string(columns) + "x" + std::to_string(rows) + " bars at " +
	                         std::to_string(bitsPerSecond);
	CEmulatedAddOn rig(columns, rows, false, "none", bitsPerSecond);
	VisualizationPlugin& plugin = rig.Plugin();
	CModuleEmulator& module = rig.Module();
	player.Service().SetTitle(kLongTitle);
	plugin.Init();
	CTestFrame empty(2, 0), full(2, 255);
	const bigtime_t end = system_time() + kRunTime;
	for (int32 frame = 0; system_time() < end; frame++) {
		plugin.Render(frame % 8 < 4 ? &full.info : &empty.info);
		snooze(kPlayerFramePeriod);
	}
	plugin.Cleanup();
	const module_stats stats = module.Stats();
	// The share of the span the line was busy: 10 bit times a character.
	const double lineUse =
	    stats.seconds > 0 ? 100.0 * double(stats.bytes) * 10 / bitsPerSecond / stats.seconds : 0;
	print_bench_row("speed", name, "complete frames per second", stats.frames_per_second, "1/s");
	print_bench_row("speed", name, "line use", lineUse, "%");
	print_bench_row("speed", name, "cut commands", double(stats.cut), "");
	print_bench_row("speed", name, "bytes at another speed", double(stats.speed_mismatch), "B");
}

} // namespace

int main()
{
	CTestPlayer player;
	const line_case cases[] = {
	    {20, 2, false}, {40, 2, false}, {20, 4, false}, {40, 4, false},
	    {20, 2, true},  {40, 2, true},  {20, 4, true},  {40, 4, true},
	};
	for (const line_case& lcd : cases)
		measure(lcd, player);
	const std::pair<int32, int32> sizes[] = {{20, 2}, {40, 2}, {40, 4}};
	for (const auto& [columns, rows] : sizes)
		for (const int32 bitsPerSecond : {19200, 57600, 115200})
			measure_speed(columns, rows, bitsPerSecond, player);
	return 0;
}
