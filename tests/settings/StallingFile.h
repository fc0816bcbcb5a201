#pragma once

// Files a careless reader waits on forever, for the tests of settings reading: a FIFO nobody
// writes to, and a reading run on its own thread so that such a wait fails the test instead
// of hanging it.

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
		if (fMade)
			unlink(fPath.c_str());
	}
	CFifoFile(const CFifoFile&) = delete;
	CFifoFile& operator=(const CFifoFile&) = delete;

	bool IsValid() const { return fMade; }

	// Lets a reader that waits in open() or read() go on: a writer comes and leaves at once.
	void Release() const
	{
		const int fd = open(fPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
		if (fd >= 0)
			close(fd);
	}

private:
	std::string fPath;
	bool fMade = false;
};

// Runs `read` on a thread of its own. True when it returned within the limit; otherwise
// `release` lets the waiting thread return, and the answer is false.
inline bool returns_in_time(const std::function<void()>& read, const std::function<void()>& release,
                            std::chrono::seconds limit = std::chrono::seconds(10))
{
	std::future<void> done = std::async(std::launch::async, read);
	if (done.wait_for(limit) == std::future_status::ready)
		return true;
	while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
		release();
	return false;
}
