// SPDX-License-Identifier: GPL-2.0-or-later

#include "SettingsFileWatch.h"

#include <sys/stat.h>

#include <chrono>

CSettingsFileWatch::~CSettingsFileWatch()
{
	Stop();
}

void CSettingsFileWatch::Watch(const std::string& path)
{
	std::lock_guard lock(fLock);
	fPath = path;
	fSeen = Take();
}

void CSettingsFileWatch::Remember()
{
	std::lock_guard lock(fLock);
	fSeen = Take();
}

bool CSettingsFileWatch::Changed()
{
	std::lock_guard lock(fLock);
	const Stamp now = Take();
	if (now == fSeen)
		return false;
	fSeen = now;
	return true;
}

CSettingsFileWatch::Stamp CSettingsFileWatch::Take() const
{
	Stamp stamp;
	struct stat info;
	// Through a symbolic link to the file it leads to, which is what a reader reads.
	if (fPath.empty() || stat(fPath.c_str(), &info) != 0)
		return stamp;
	stamp.exists = true;
	stamp.device = info.st_dev;
	stamp.inode = info.st_ino;
	stamp.size = info.st_size;
	stamp.modified = int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
	stamp.changed = int64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
	return stamp;
}

void CSettingsFileWatch::Start(std::function<void()> changed)
{
	if (fThread.joinable())
		return;
	{
		std::lock_guard lock(fLock);
		fStopping = false;
	}
	fThread = std::thread(&CSettingsFileWatch::Run, this, std::move(changed));
}

void CSettingsFileWatch::Stop()
{
	if (!fThread.joinable())
		return;
	{
		std::lock_guard lock(fLock);
		fStopping = true;
	}
	fWake.notify_all();
	fThread.join();
}

void CSettingsFileWatch::Run(std::function<void()> changed)
{
	while (true) {
		{
			std::unique_lock lock(fLock);
			if (fWake.wait_for(lock, std::chrono::microseconds(kInterval),
			                   [this] { return fStopping; }))
				return;
		}
		if (Changed())
			changed();
	}
}
