// SPDX-License-Identifier: GPL-2.0-or-later

#include "VirtualLine.h"

#include <algorithm>
#include <cstdint>
#include <termios.h>

int32 CVirtualLine::bits_per_character(const termios& settings)
{
	int32 dataBits = 8;
	switch (settings.c_cflag & CSIZE) {
	case CS5:
		dataBits = 5;
		break;
	case CS6:
		dataBits = 6;
		break;
	case CS7:
		dataBits = 7;
		break;
	default:
		break;
	}
	int32 parity = (settings.c_cflag & PARENB) != 0 ? 1 : 0;
	int32 stopBits = (settings.c_cflag & CSTOPB) != 0 ? 2 : 1;
	return 1 + dataBits + parity + stopBits;
}

int64 CVirtualLine::character_time_ns(int32 bitsPerSecond, int32 bitsPerCharacter)
{
	if (bitsPerSecond <= 0)
		return 0;
	return int64(bitsPerCharacter) * 1000000000 / bitsPerSecond;
}

void CVirtualLine::Queue(const uint8* bytes, size_t count, int64 now, int64 characterTime,
                         int32 bitsPerSecond)
{
	for (size_t i = 0; i < count; i++) {
		int64 start = std::max(now, fLineFreeAt);
		fLineFreeAt = start + characterTime;
		fQueue.push_back({bytes[i], bitsPerSecond, start, fLineFreeAt, false});
	}
}

void CVirtualLine::Release(int64 now, line_output& output)
{
	if (fFlushPending) {
		output.flushes.push_back(output.bytes.size());
		fFlushPending = false;
	}
	while (!fQueue.empty() && fQueue.front().departure <= now) {
		output.bytes.push_back(fQueue.front().value);
		output.departures.push_back(fQueue.front().departure);
		output.rates.push_back(fQueue.front().rate);
		if (fQueue.front().flushAfter)
			output.flushes.push_back(output.bytes.size());
		fQueue.pop_front();
	}
}

size_t CVirtualLine::Flush(int64 now, bool discardedBefore)
{
	size_t discarded = 0;
	while (!fQueue.empty() && fQueue.back().start > now) {
		fQueue.pop_back();
		discarded++;
	}
	if (fQueue.empty()) {
		fLineFreeAt = std::min(fLineFreeAt, now);
		fFlushPending = fFlushPending || discarded > 0 || discardedBefore;
	} else {
		fLineFreeAt = fQueue.back().departure;
		fQueue.back().flushAfter = fQueue.back().flushAfter || discarded > 0 || discardedBefore;
	}
	return discarded;
}

int64 CVirtualLine::NextDeparture() const
{
	return fQueue.empty() ? -1 : fQueue.front().departure;
}

size_t CVirtualLine::StartableBy(int64 ready, int64 now, int64 characterTime) const
{
	const int64 first = std::max(ready, fLineFreeAt);
	if (first > now)
		return 0;
	if (characterTime <= 0)
		return SIZE_MAX;
	return size_t((now - first) / characterTime) + 1;
}
