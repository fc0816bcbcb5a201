// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Which band of a spectrum frame a tone stands in, for tests that play tones.

#include <SupportDefs.h>

#include <algorithm>

// The middle of the first run of bands at the highest level: the player lifts the bands beside
// a tone's to nearly its own, and at the top they stand level with it. -1 in silence.
inline int32 loudest_band(const uint8* levels, int32 count)
{
	const uint8* first = std::max_element(levels, levels + count);
	if (first == levels + count || *first == 0)
		return -1;
	const uint8* last = first;
	while (last + 1 < levels + count && last[1] == *first)
		last++;
	return int32((first - levels) + (last - levels)) / 2;
}
