// SPDX-License-Identifier: GPL-2.0-or-later

#include "PortLink.h"

#include <SerialPort.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A publisher waits this long for a lookup that is checking the name's lock.
constexpr bigtime_t kLockPatience = 200000;

std::string link_target(const std::string& path)
{
	char target[PATH_MAX];
	ssize_t length = readlink(path.c_str(), target, sizeof(target));
	return length >= 0 ? std::string(target, size_t(length)) : std::string();
}

} // namespace

CPortLink::~CPortLink()
{
	Remove();
}

status_t CPortLink::Publish(const std::string& name, const std::string& device)
{
	if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
		return B_BAD_VALUE;
	if (name.size() >= B_OS_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	Remove();
	BPath folder;
	status_t status = serial_ports_folder(&folder, true);
	if (status != B_OK)
		return status;
	std::string path = std::string(folder.Path()) + "/" + name;

	int lock = lock_serial_port_name(folder.Path(), name.c_str(), kLockPatience);
	if (lock < 0)
		return lock;

	// With the lock held, a link of this name is a dead publisher's.
	struct stat info;
	status = B_OK;
	if (lstat(path.c_str(), &info) == 0) {
		if (!S_ISLNK(info.st_mode))
			status = B_FILE_EXISTS;
		else if (unlink(path.c_str()) != 0 && errno != ENOENT)
			status = status_from_errno(errno);
	}
	if (status == B_OK && symlink(device.c_str(), path.c_str()) != 0)
		status = errno == EEXIST ? B_NAME_IN_USE : status_from_errno(errno);
	if (status != B_OK) {
		close(lock);
		return status;
	}
	fPath = path;
	fDevice = device;
	fLock = lock;
	return B_OK;
}

void CPortLink::Remove()
{
	if (fPath.empty())
		return;
	if (link_target(fPath) == fDevice)
		unlink(fPath.c_str());
	// The lock file stays: removing it could let two modules lock different files of one name.
	close(fLock);
	fLock = -1;
	fPath.clear();
	fDevice.clear();
}

std::string publish_failure_text(status_t status)
{
	BPath folder;
	std::string refusal;
	if (status == B_PERMISSION_DENIED &&
	    serial_ports_folder(&folder, false, &refusal) == B_PERMISSION_DENIED && !refusal.empty())
		return refusal;
	return status_text(status);
}
