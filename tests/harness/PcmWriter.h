// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A writer of raw PCM into a named pipe, as MPD's fifo output and the pipe backends of music
// receivers write it: 16-bit little-endian stereo, a sine of the frequency set (0: silence),
// written at the pace it would be heard, or as fast as the pipe takes it.

#include <OS.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <numbers>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class CPcmWriter
{
public:
	static constexpr int kChannels = 2;
	// Written each turn: 10 ms at 48 kHz.
	static constexpr int kChunkFrames = 480;

	// Opens path for writing in a thread of its own, once it has a reader, and writes until
	// stopped; at pace, chunks go out as their time comes. SIGPIPE must be ignored.
	CPcmWriter(const std::string& path, int rate, double hz, bool paced = true)
	    : fRate(rate), fHz(hz), fPaced(paced), fThread([this, path] { Run(path); })
	{
	}
	~CPcmWriter() { Stop(); }
	CPcmWriter(const CPcmWriter&) = delete;
	CPcmWriter& operator=(const CPcmWriter&) = delete;

	// The tone from the next chunk on.
	void SetTone(double hz) { fHz = hz; }
	// Stops writing and closes the pipe.
	void Stop()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
	}
	// Frames written so far; whether the pipe was opened.
	int64_t Written() const { return fWritten; }
	bool Opened() const { return fOpened; }

private:
	void Run(const std::string& path)
	{
		// Without a reader a non-blocking open fails; it is tried until one comes, or the writer
		// is stopped. Once open, writes wait as a plain writer's do.
		int pipe = -1;
		while (!fStop && (pipe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
			snooze(5000);
		if (pipe < 0)
			return;
		fcntl(pipe, F_SETFL, fcntl(pipe, F_GETFL) & ~O_NONBLOCK);
		fOpened = true;
		std::vector<int16_t> chunk(size_t(kChunkFrames) * kChannels);
		double phase = 0;
		const bigtime_t start = system_time();
		while (!fStop) {
			const double step = 2.0 * std::numbers::pi * fHz / fRate;
			for (int i = 0; i < kChunkFrames; i++, phase += step)
				chunk[size_t(i) * 2] = chunk[size_t(i) * 2 + 1] =
				    int16_t(fHz > 0 ? 16000.0 * std::sin(phase) : 0.0);
			const size_t bytes = chunk.size() * sizeof(int16_t);
			// The reader went away (EPIPE, with SIGPIPE ignored): the writing is over.
			if (write(pipe, chunk.data(), bytes) != ssize_t(bytes))
				break;
			fWritten += kChunkFrames;
			if (fPaced)
				snooze_until(start + fWritten * 1000000 / fRate);
		}
		close(pipe);
	}

	const int fRate;
	std::atomic<double> fHz;
	const bool fPaced;
	std::atomic<bool> fStop = false;
	std::atomic<bool> fOpened = false;
	std::atomic<int64_t> fWritten = 0;
	std::thread fThread;
};
