#pragma once

// Helpers shared by the FrontEnd tests: polling with a deadline, waiting until a looper has
// handled what was sent to it, and reading the receiver as the add-on's reader does.

#include "KvAFE_Receiver.h"

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

constexpr bigtime_t kGenerousTimeout = 10000000;

inline bool wait_until(const std::function<bool()>& condition, bigtime_t timeout = kGenerousTimeout)
{
	bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() >= deadline)
			return false;
		snooze(1000);
	}
	return true;
}

// Ends a running looper the way its owner does: locked, then told to quit.
struct CLooperQuitter
{
	void operator()(BLooper* looper) const
	{
		looper->LockLooper();
		looper->Quit();
	}
};
template <typename T> using looper_ptr = std::unique_ptr<T, CLooperQuitter>;

// A synchronous round trip: when it returns, the looper has handled everything sent before.
inline void flush_looper(const BMessenger& looper)
{
	BMessage probe('Flsh');
	BMessage reply;
	looper.SendMessage(&probe, &reply);
}

// Copies the newest record out of the receiver as the add-on's reader does; false when none
// has come since the last copy.
inline bool take_record(KvAFE_Receiver& receiver, FrontEndInfo* info)
{
	if (!receiver.fNewInfo)
		return false;
	if (!receiver.Lock())
		return false;
	*info = receiver.fLatestInfo;
	receiver.fNewInfo = false;
	receiver.Unlock();
	return true;
}

// Empty XDG data folders for one test, so no desktop application can be found or launched.
class CEmptyDesktop
{
public:
	CEmptyDesktop()
	{
		char pattern[] = "/tmp/glowbar-frontend-XXXXXX";
		const char* made = mkdtemp(pattern);
		fRoot = made != nullptr ? made : "/nonexistent/glowbar-frontend";
		setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
		setenv("XDG_DATA_DIRS", (fRoot / "system").c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
	}
	~CEmptyDesktop()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

private:
	std::filesystem::path fRoot;
};
