// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Files a careless reader or writer waits on forever, for the tests of settings files: a FIFO
// nobody is at the other end of, and a call run on its own thread so that such a wait fails the
// test instead of hanging it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

// A FIFO at `path` for the object's lifetime.
class CFifoFile
{
public:
	explicit CFifoFile(std::string path) : fPath(std::move(path))
	{
		fMade = mkfifo(fPath.c_str(), 0600) == 0;
	}
	~CFifoFile()
	{
		if (fReader >= 0)
			close(fReader);
		if (fMade)
			unlink(fPath.c_str());
	}
	CFifoFile(const CFifoFile&) = delete;
	CFifoFile& operator=(const CFifoFile&) = delete;

	bool IsValid() const { return fMade; }

	// Lets a reader that waits in open() or read() go on: a writer comes and leaves at once.
	// Then lets a writer that waits in open() go on: a reader comes, and stays so that the
	// writes land in the pipe instead of raising SIGPIPE.
	void Release()
	{
		const int fd = open(fPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
		if (fd >= 0)
			close(fd);
		if (fReader < 0)
			fReader = open(fPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	}

private:
	std::string fPath;
	bool fMade = false;
	int fReader = -1;
};

// Runs `call` on a thread of its own. True when it returned within the limit; otherwise
// `release` lets the waiting thread return, and the answer is false.
inline bool returns_in_time(const std::function<void()>& call, const std::function<void()>& release,
                            std::chrono::seconds limit = std::chrono::seconds(10))
{
	std::future<void> done = std::async(std::launch::async, call);
	if (done.wait_for(limit) == std::future_status::ready)
		return true;
	while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
		release();
	return false;
}
