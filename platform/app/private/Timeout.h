// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Waiting on a condition variable for at most a platform time-out (microseconds; 0 polls,
// B_INFINITE_TIMEOUT waits for ever).

#include <SupportDefs.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace BPrivate {

// True when ready() holds, false when the time-out ran out first.
template <typename Predicate>
bool wait_with_timeout(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                       bigtime_t timeout, Predicate ready)
{
	// Beyond a year counts as for ever: deadlines that far out would overflow the clock.
	constexpr bigtime_t kForever = bigtime_t(365) * 24 * 3600 * 1000000;
	if (timeout >= kForever) {
		condition.wait(lock, ready);
		return true;
	}
	if (timeout <= 0)
		return ready();
	return condition.wait_for(lock, std::chrono::microseconds(timeout), ready);
}

} // namespace BPrivate
