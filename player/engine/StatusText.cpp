// SPDX-License-Identifier: GPL-2.0-or-later

#include "StatusText.h"

#include <TerminalText.h>

#include <algorithm>
#include <cstdio>

// Turns a snapshot into three lines of text, without keeping any state: render_status formats the
// times first, gives the bar the columns they leave, and cuts every line with fit_to_width.
std::string format_play_time(bigtime_t time)
{
	if (time < 0)
		return "-:--";
	// Part seconds are dropped and minutes run past 59: an hour is "60:00".
	const int64 seconds = time / 1000000;
	char text[32];
	snprintf(text, sizeof(text), "%lld:%02lld", (long long)(seconds / 60),
	         (long long)(seconds % 60));
	return text;
}

std::string fit_to_width(const std::string& text, int32 columns)
{
	int32 shown = 0;
	for (size_t i = 0; i < text.size(); i++) {
		// UTF-8 continuation bytes are not counted, so the cut falls before a whole character:
		// "aéb" at 2 columns gives the three bytes of "aé".
		if ((uint8(text[i]) & 0xC0) != 0x80 && shown++ == columns)
			return text.substr(0, i);
	}
	return text;
}

std::string render_status(const CPlayerState::Snapshot& state, int32 width, bool prefsKey)
{
	width = std::max<int32>(width, 20);
	std::string track = state.ended    ? "ended, no next track  "
	                    : state.paused ? "paused  "
	                                   : "playing ";
	if (state.trackCount > 1)
		track += std::to_string(state.track) + "/" + std::to_string(state.trackCount) + "  ";
	track += terminal_text(state.title);

	const std::string times =
	    " " + format_play_time(state.elapsed) + " / " + format_play_time(state.total);
	// Two columns go to the brackets: at width 40, " 1:05 / 3:20" takes 12 and leaves 26.
	const int32 barWidth = std::max<int32>(width - int32(times.size()) - 2, 4);
	int32 filled = 0;
	// An unknown or zero total leaves the bar empty and is never divided by. At 65 of 200 seconds,
	// 26 cells give 8 filled.
	if (state.total > 0)
		filled = int32(std::clamp<int64>(state.elapsed * barWidth / state.total, 0, barWidth));
	std::string bar = "[";
	for (int32 i = 0; i < barWidth; i++)
		bar += i < filled ? "#" : "-";
	bar += "]" + times;

	std::string keys = "space pause  b back  n next  ";
	if (prefsKey)
		keys += "p preferences  ";
	keys += "a about  q quit";

	return fit_to_width(track, width) + "\n" + fit_to_width(bar, width) + "\n" +
	       fit_to_width(keys, width) + "\n";
}
