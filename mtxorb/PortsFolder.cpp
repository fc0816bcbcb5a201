#include "PortsFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkdir that accepts a folder already there, then checks that it is ours alone: in a shared
// /tmp another user could have made it first, or put a link in its place.
status_t private_folder(const std::string& path, bool mustBePrivate)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	if (mustBePrivate && (info.st_uid != getuid() || (info.st_mode & 077) != 0))
		return B_NOT_ALLOWED;
	return B_OK;
}

} // namespace

status_t user_ports_folder(std::string& folder)
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	// A relative runtime folder is invalid and ignored, as the base directory rules say.
	bool useRuntime = runtime != nullptr && runtime[0] == '/';
	std::string base =
	    useRuntime ? std::string(runtime) + "/glowbar" : "/tmp/glowbar-" + std::to_string(getuid());
	status_t status = private_folder(base, !useRuntime);
	if (status != B_OK)
		return status;
	folder = base + "/ports";
	return private_folder(folder, !useRuntime);
}
