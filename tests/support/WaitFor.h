#pragma once

// Waiting in tests: poll a condition until it holds or a generous deadline passes.

#include <OS.h>

#include <functional>

inline bool wait_for(const std::function<bool()>& condition, bigtime_t timeout = 10000000)
{
	bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		snooze(1000);
	}
	return true;
}
