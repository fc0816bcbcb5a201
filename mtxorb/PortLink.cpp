#include "PortLink.h"

#include <SerialPort.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string link_target(const std::string& path)
{
	char target[PATH_MAX];
	ssize_t length = readlink(path.c_str(), target, sizeof(target));
	return length >= 0 ? std::string(target, size_t(length)) : std::string();
}

// A link nobody holds the lock of is stale when it leads nowhere, or to a pseudo-terminal:
// only emulated modules publish those.
bool is_stale(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) != 0 || link_target(path).rfind("/dev/pts/", 0) == 0;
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

	std::string lockPath = std::string(folder.Path()) + "/." + name + ".lock";
	int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (lock < 0)
		return status_from_errno(errno);
	if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
		close(lock);
		return errno == EWOULDBLOCK ? B_NAME_IN_USE : status_from_errno(errno);
	}

	struct stat info;
	status = B_OK;
	if (lstat(path.c_str(), &info) == 0) {
		if (!S_ISLNK(info.st_mode))
			status = B_FILE_EXISTS;
		else if (!is_stale(path))
			status = B_NAME_IN_USE;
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
