// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Waiting in tests: poll a condition until it holds or a generous deadline passes, instead of
// sleeping and hoping.

#include <OS.h>

#include <functional>

// Long enough for a loaded machine running sanitised builds side by side; a passing test never
// waits for it.
constexpr bigtime_t kGenerousTimeout = 20000000;

// True once `condition` holds, false when it still does not after `timeout`. Looks at least
// once, every `interval`: a longer one for conditions that are costly to look at.
inline bool wait_for(const std::function<bool()>& condition, bigtime_t timeout = kGenerousTimeout,
                     bigtime_t interval = 1000)
{
	const bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		snooze(interval);
	}
	return true;
}
