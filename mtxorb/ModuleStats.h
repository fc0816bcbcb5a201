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
	uint64 frames = 0;        // complete runs of bars over every column
	double seconds = 0;       // time since the module started
	double frames_per_second = 0;
};
