// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <deque>
#include <vector>

struct termios;

// What left the line: the bytes in order, and where a flush fell among them (the index of the
// first byte after it), so the module learns of a flush after the byte that was still on the
// wire when it came.
struct line_output
{
	std::vector<uint8> bytes;
	std::vector<int64> departures; // when each byte left
	std::vector<int32> rates;      // the bits per second each was sent at
	std::vector<size_t> flushes;
};

// A UART's transmit side in time: bytes queue up and leave one character time apart, at the
// rate the port is set to. A byte has left when its stop bit is sent; only then does the module
// see it. Times are monotonic nanoseconds.
class CVirtualLine
{
public:
	// Start bit, data bits, parity bit and stop bits, as the terminal settings give them.
	static int32 bits_per_character(const termios& settings);
	static int64 character_time_ns(int32 bitsPerSecond, int32 bitsPerCharacter);

	// Bytes handed to the line at `now` start after what is already queued; the line sends them
	// at the rate its port is set to then, `bitsPerSecond`.
	void Queue(const uint8* bytes, size_t count, int64 now, int64 characterTime,
	           int32 bitsPerSecond);
	// Moves what has left by `now` into `output`.
	void Release(int64 now, line_output& output);
	// The port's output was flushed at `now`: every byte not yet started is discarded, as a
	// UART's transmit queue is; the one in the shift register still completes. A flush that
	// discarded something, here or (`discardedBefore`) before the line took it, shows in the
	// output. Returns the number of bytes discarded here.
	size_t Flush(int64 now, bool discardedBefore = false);
	// When the next byte leaves, or -1 with nothing queued.
	int64 NextDeparture() const;
	// How many more bytes, waiting since `ready`, the line would have started by `now`.
	size_t StartableBy(int64 ready, int64 now, int64 characterTime) const;
	// Bytes queued, the one on the wire included.
	size_t Queued() const { return fQueue.size(); }

private:
	struct queued_byte
	{
		uint8 value;
		int32 rate;
		int64 start;
		int64 departure;
		bool flushAfter;
	};

	std::deque<queued_byte> fQueue;
	int64 fLineFreeAt = 0;
	bool fFlushPending = false; // a flush that found no byte on the wire, not yet released
};
