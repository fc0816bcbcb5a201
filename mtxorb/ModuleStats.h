// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

// What an emulated module has seen, for tests, benchmarks and the stats file.
struct module_stats
{
	uint64 bytes = 0;         // bytes that reached the module
	uint64 commands = 0;      // known commands carried out
	uint64 unknown = 0;       // 0xFE followed by a byte that is no command
	uint64 out_of_range = 0;  // commands carried out with a parameter clamped or ignored
	uint64 cut = 0;           // commands whose parameters never all arrived
	uint64 flushed_bytes = 0; // bytes a flush discarded before they left the line
	// Bytes sent at a speed other than the module's: framing errors to it, dropped unseen.
	uint64 speed_mismatch = 0;
	uint64 frames = 0; // complete runs of bars over every column
	// Bursts of bytes (none more than ten character times after the one before) after which
	// the screen showed something else: any writer's screen updates.
	uint64 screen_updates = 0;
	// One span for every rate: from the first byte that left the line to the last one.
	double seconds = 0;
	double frames_per_second = 0;
	double updates_per_second = 0;
};
