#include "PortLink.h"

#include <SerialPort.h>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool link_points_to(const std::string& path, const std::string& device)
{
	char target[PATH_MAX];
	ssize_t length = readlink(path.c_str(), target, sizeof(target));
	return length >= 0 && device.compare(0, std::string::npos, target, size_t(length)) == 0;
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

	struct stat info;
	if (lstat(path.c_str(), &info) == 0) {
		if (!S_ISLNK(info.st_mode))
			return B_FILE_EXISTS;
		// A link left by a module that is gone may be taken over; a live one may not.
		if (stat(path.c_str(), &info) == 0)
			return B_NAME_IN_USE;
		if (unlink(path.c_str()) != 0 && errno != ENOENT)
			return status_from_errno(errno);
	}
	if (symlink(device.c_str(), path.c_str()) != 0)
		return errno == EEXIST ? B_NAME_IN_USE : status_from_errno(errno);
	fPath = path;
	fDevice = device;
	return B_OK;
}

void CPortLink::Remove()
{
	if (fPath.empty())
		return;
	if (link_points_to(fPath, fDevice))
		unlink(fPath.c_str());
	fPath.clear();
	fDevice.clear();
}
