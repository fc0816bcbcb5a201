// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Tells a program that a settings file changed under it: another program saved it (a new file
// renamed into place, as write_settings_file does), wrote it, created or removed it. A thread of
// its own looks a few times a second, so a change is noticed within half a second; a look costs
// one stat.

#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class CSettingsFileWatch
{
public:
	// Between two looks.
	static constexpr bigtime_t kInterval = 250000;

	CSettingsFileWatch() = default;
	~CSettingsFileWatch();
	CSettingsFileWatch(const CSettingsFileWatch&) = delete;
	CSettingsFileWatch& operator=(const CSettingsFileWatch&) = delete;

	// Watches the file at `path` from now on, as it is now. Before Start, or when stopped.
	void Watch(const std::string& path);
	// The file as it is now counts as seen: a program's own save is no change.
	void Remember();
	// Whether the file changed since it was last seen; it counts as seen from now on.
	bool Changed();

	// Calls `changed` from the watch's thread after each change, until Stop. A running watch
	// keeps running.
	void Start(std::function<void()> changed);
	// Ends the thread; waits for a call of `changed` that is under way.
	void Stop();

private:
	// What tells one file's content from another's without reading it.
	struct Stamp
	{
		bool exists = false;
		dev_t device = 0;
		ino_t inode = 0;
		off_t size = 0;
		int64 modified = 0; // ns
		int64 changed = 0;  // ns, of the inode
		bool operator==(const Stamp& other) const = default;
	};
	Stamp Take() const;
	void Run(std::function<void()> changed);

	std::mutex fLock;
	std::condition_variable fWake;
	std::string fPath;      // guarded by fLock
	Stamp fSeen;            // guarded by fLock
	bool fStopping = false; // guarded by fLock
	std::thread fThread;
};
