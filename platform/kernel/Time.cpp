// SPDX-License-Identifier: GPL-2.0-or-later
// Time on the monotonic clock, which wall-clock changes do not move.

#include <OS.h>

#include <cerrno>
#include <ctime>

namespace {

timespec to_timespec(bigtime_t microseconds)
{
	return timespec{time_t(microseconds / 1000000), long(microseconds % 1000000) * 1000};
}

} // namespace

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t snooze_until(bigtime_t time, int /*timeBase*/)
{
	// An absolute deadline makes a sleep cut short by a signal resume for just the rest.
	timespec deadline = to_timespec(time < 0 ? 0 : time);
	int error;
	do {
		error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
	} while (error == EINTR);
	return error == 0 ? B_OK : status_from_errno(error);
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	bigtime_t now = system_time();
	return snooze_until(microseconds > B_INFINITE_TIMEOUT - now ? B_INFINITE_TIMEOUT
	                                                            : now + microseconds,
	                    B_SYSTEM_TIMEBASE);
}
