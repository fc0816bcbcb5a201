// SPDX-License-Identifier: GPL-2.0-or-later

#include <FindDirectory.h>

#include <Path.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// $HOME, or the password database's entry when it is unset.
std::string home_folder()
{
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return home;
	std::vector<char> buffer(16384);
	passwd entry;
	passwd* found = nullptr;
	if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
	    found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
		return found->pw_dir;
	return std::string();
}

// The XDG base directory convention: the variable when it holds an absolute path (relative
// values are to be ignored), else a folder below home.
std::string xdg_folder(const char* variable, const char* belowHome)
{
	const char* value = getenv(variable);
	if (value != nullptr && value[0] == '/')
		return value;
	std::string home = home_folder();
	return home.empty() ? home : home + "/" + belowHome;
}

status_t create_folders(const std::string& path)
{
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string prefix = path.substr(0, slash);
		if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
			return status_from_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return status_from_errno(errno);
	return S_ISDIR(info.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool create, BVolume*)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string folder;
	switch (which) {
	case B_USER_DIRECTORY:
		folder = home_folder();
		break;
	case B_USER_CONFIG_DIRECTORY:
	case B_USER_SETTINGS_DIRECTORY:
		folder = xdg_folder("XDG_CONFIG_HOME", ".config");
		break;
	default:
		path->Unset();
		return B_BAD_VALUE;
	}
	if (folder.empty()) {
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	if (create) {
		status_t status = create_folders(folder);
		if (status != B_OK) {
			path->Unset();
			return status;
		}
	}
	return path->SetTo(folder.c_str());
}
