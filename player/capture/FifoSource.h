// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/capture/CaptureSource.h>

#include <memory>
#include <string>
#include <vector>

// Raw PCM from a named pipe, as MPD's fifo output and the pipe backends of AirPlay and Spotify
// receivers write it. Endless. The pipe is only ever read, and opened without waiting for a
// writer: while nobody writes, Read gives silence at the pace of the clock; a writer that comes
// (again) is read at once. Writers pace themselves and drop what their reader has not taken, so
// everything the pipe holds is taken at each look and only the newest sound kept.
class CFifoSource : public CCaptureSource
{
public:
	// A FIFO that is not there yet is looked for again every kRetryInterval; anything else at
	// path (a regular file, a device, a folder) is refused with the reason in error.
	static std::unique_ptr<CFifoSource> Open(const std::string& path, const pcm_format& format,
	                                         std::string& error);
	~CFifoSource() override;

private:
	CFifoSource(const std::string& path, const pcm_format& format);

	// Opens the pipe by its path; false (and says why in error) when path is no FIFO.
	bool OpenPipe(std::string& error);
	void ReadAvailable(int timeoutMs) override;
	void ReadBytes();
	// The writer went away: a fresh descriptor waits for the next one, where the old one would
	// report the hang-up for ever.
	void Reopen();

	const std::string fPath;
	int fPipe = -1;
	bool fMissingSaid = false;
	bigtime_t fNextOpen = 0;   // while the FIFO is missing
	std::vector<uint8> fBytes; // read from the pipe; the start of a cut frame is kept
	size_t fCutBytes = 0;      // at the start of fBytes
};
