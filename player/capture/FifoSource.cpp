// SPDX-License-Identifier: GPL-2.0-or-later

#include "FifoSource.h"

#include <OS.h>
#include <TerminalText.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Between two looks for a FIFO that is not there.
constexpr bigtime_t kRetryInterval = 3000000;
// Bytes taken from the pipe in one read: a whole pipe buffer of Linux's default size.
constexpr size_t kReadBytes = 65536;
// The reads one Read makes at most before it hands over what it has: a writer that never pauses
// still lets the player hand over frames and see its controls.
constexpr int32 kMostReads = 64;

const char* kind_of(mode_t mode)
{
	if (S_ISREG(mode))
		return "a regular file";
	if (S_ISDIR(mode))
		return "a folder";
	if (S_ISCHR(mode) || S_ISBLK(mode))
		return "a device";
	if (S_ISSOCK(mode))
		return "a socket";
	return "not a FIFO";
}

std::string no_fifo(const std::string& path, mode_t mode)
{
	return "'" + path + "' is no FIFO but " + kind_of(mode) +
	       "; give the named pipe a player writes to (mkfifo makes one)";
}

} // namespace

std::unique_ptr<CFifoSource> CFifoSource::Open(const std::string& path, const pcm_format& format,
                                               std::string& error)
{
	std::unique_ptr<CFifoSource> source(new CFifoSource(path, format));
	if (!source->OpenPipe(error))
		return nullptr;
	return source;
}

CFifoSource::CFifoSource(const std::string& path, const pcm_format& format)
    : CCaptureSource(format), fPath(path), fBytes(kReadBytes + size_t(format.FrameBytes()))
{
}

CFifoSource::~CFifoSource()
{
	if (fPipe >= 0)
		close(fPipe);
}

bool CFifoSource::OpenPipe(std::string& error)
{
	// Looked at before it is opened: opening a device can have effects of its own.
	struct stat status;
	if (stat(fPath.c_str(), &status) != 0) {
		if (errno != ENOENT) {
			error = "cannot open the FIFO '" + fPath + "': " + strerror(errno);
			return false;
		}
		if (!fMissingSaid)
			fprintf(stderr, "glowbar-player: no FIFO '%s' yet; looking again every %d s\n",
			        terminal_text(fPath).c_str(), int(kRetryInterval / 1000000));
		fMissingSaid = true;
		fNextOpen = system_time() + kRetryInterval;
		return true;
	}
	if (!S_ISFIFO(status.st_mode)) {
		error = no_fifo(fPath, status.st_mode);
		return false;
	}
	// Without O_NONBLOCK the open would wait for a writer.
	const int pipe = open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (pipe < 0 || fstat(pipe, &status) != 0 || !S_ISFIFO(status.st_mode)) {
		error = pipe < 0 ? "cannot open the FIFO '" + fPath + "': " + strerror(errno)
		                 : no_fifo(fPath, status.st_mode);
		if (pipe >= 0)
			close(pipe);
		return false;
	}
	if (fPipe >= 0)
		close(fPipe);
	fPipe = pipe;
	fCutBytes = 0;
	fMissingSaid = false;
	return true;
}

void CFifoSource::Reopen()
{
	// The new descriptor is opened before the old one goes: a writer that came back meanwhile
	// always has a reader, and what it wrote stays in the pipe.
	std::string error;
	const int old = fPipe;
	fPipe = -1;
	if (!OpenPipe(error) || fPipe < 0) {
		if (!error.empty() && !fMissingSaid) {
			fprintf(stderr, "glowbar-player: %s; looking again every %d s\n",
			        terminal_text(error).c_str(), int(kRetryInterval / 1000000));
			fMissingSaid = true;
		}
		fNextOpen = system_time() + kRetryInterval;
		close(old);
		return;
	}
	close(old);
}

void CFifoSource::ReadAvailable(int timeoutMs)
{
	if (fPipe < 0) {
		const bigtime_t now = system_time();
		std::string error;
		if (now >= fNextOpen && OpenPipe(error) && fPipe >= 0)
			return ReadAvailable(timeoutMs);
		if (!error.empty())
			fNextOpen = now + kRetryInterval;
		snooze(std::min<bigtime_t>(bigtime_t(timeoutMs) * 1000,
		                           std::max<bigtime_t>(0, fNextOpen - now)));
		return;
	}
	pollfd pipe{fPipe, POLLIN, 0};
	if (poll(&pipe, 1, timeoutMs) <= 0)
		return;
	if (pipe.revents & POLLIN)
		ReadBytes();
	else if (pipe.revents & (POLLHUP | POLLERR))
		Reopen();
}

void CFifoSource::ReadBytes()
{
	const size_t frameBytes = size_t(fFormat.FrameBytes());
	for (int32 reads = 0; reads < kMostReads; reads++) {
		const ssize_t got = read(fPipe, fBytes.data() + fCutBytes, kReadBytes);
		if (got <= 0)
			return; // empty for now (EAGAIN), or the writer left: the next poll says which
		const size_t bytes = fCutBytes + size_t(got);
		const size_t frames = bytes / frameBytes;
		Captured(fBytes.data(), frames);
		fCutBytes = bytes - frames * frameBytes;
		memmove(fBytes.data(), fBytes.data() + frames * frameBytes, fCutBytes);
	}
}
