// SPDX-License-Identifier: GPL-2.0-or-later

#include "WriteFully.h"

#include <Errors.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// SIGXFSZ and SIGPIPE held back in this thread while it lives; the one a failed write raised
// is taken out before the thread's mask is put back, so that it never arrives, also when the
// caller held it back already.
class CWriteSignalsHeld
{
public:
	CWriteSignalsHeld()
	{
		sigemptyset(&fHeld);
		sigaddset(&fHeld, SIGXFSZ);
		sigaddset(&fHeld, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &fHeld, &fFormer);
	}
	~CWriteSignalsHeld() { pthread_sigmask(SIG_SETMASK, &fFormer, nullptr); }
	CWriteSignalsHeld(const CWriteSignalsHeld&) = delete;
	CWriteSignalsHeld& operator=(const CWriteSignalsHeld&) = delete;

	// After a write failed with error: takes out the signal that came with it.
	void TakeSignalOf(int error)
	{
		const int signal = error == EFBIG ? SIGXFSZ : error == EPIPE ? SIGPIPE : 0;
		if (signal == 0)
			return;
		sigset_t one;
		sigemptyset(&one);
		sigaddset(&one, signal);
		const timespec none = {0, 0};
		while (sigtimedwait(&one, nullptr, &none) < 0 && errno == EINTR) {
		}
	}

private:
	sigset_t fHeld;
	sigset_t fFormer;
};

} // namespace

status_t write_fully(int fd, const void* bytes, size_t length)
{
	CWriteSignalsHeld held;
	const char* next = static_cast<const char*>(bytes);
	while (length > 0) {
		const ssize_t count = write(fd, next, length);
		if (count >= 0) {
			next += count;
			length -= size_t(count);
			continue;
		}
		const int error = errno;
		if (error == EINTR)
			continue;
		if (error == EAGAIN || error == EWOULDBLOCK) {
			struct pollfd ready = {fd, POLLOUT, 0};
			const int answer = poll(&ready, 1, int(kWriteStallLimit / 1000));
			if (answer > 0 || (answer < 0 && errno == EINTR))
				continue;
			return answer == 0 ? B_WOULD_BLOCK : status_from_errno(errno);
		}
		held.TakeSignalOf(error);
		return status_from_errno(error);
	}
	return B_OK;
}
