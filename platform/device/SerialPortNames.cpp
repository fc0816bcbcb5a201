// SPDX-License-Identifier: GPL-2.0-or-later
// Port names: the user's ports folder, the devices in /dev, and the old "serialN" names.

#include <SerialPort.h>

#include "private/DeviceFolder.h"

#include <OS.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

namespace {

// A folder that nobody else can change: ours, a real folder (not a link), not writable by
// group or others. Anything else could redirect our port names to another user's device; the
// refusal says which folder and why, since the user has to mend it.
status_t check_private_folder(const std::string& path, bool create, std::string* refusal)
{
	if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return status_from_errno(errno);
	std::string why;
	if (S_ISLNK(info.st_mode))
		why = path + " is a symbolic link, not a directory";
	else if (!S_ISDIR(info.st_mode))
		why = path + " is not a directory";
	else if (info.st_uid != geteuid())
		why = "directory " + path + " is owned by someone else (user " +
		      std::to_string(info.st_uid) + ")";
	else if ((info.st_mode & 022) != 0) {
		char mode[8];
		std::snprintf(mode, sizeof(mode), "%04o", unsigned(info.st_mode & 07777));
		why = "directory " + path + " has unsafe permissions (" + mode + ")";
	}
	if (why.empty())
		return B_OK;
	if (refusal != nullptr)
		*refusal = why;
	return B_PERMISSION_DENIED;
}

bool is_valid_name(const char* name)
{
	return name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
	       std::strcmp(name, "..") != 0;
}

std::string lock_path(const std::string& folder, const std::string& name)
{
	return folder + "/." + name + ".lock";
}

// The lock file beside the link NAME, opened (made when missing); a negative errno on failure.
int open_lock_file(const std::string& folder, const std::string& name)
{
	const int lock =
	    open(lock_path(folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	return lock >= 0 ? lock : -errno;
}

// Whether the link NAME in the ports folder is followed: only while its publisher holds the
// lock beside it. A pseudo-terminal's number is reused by the next terminal opened, so the link
// of a program that died may lead into somebody's shell. Lookups share the lock, so that two
// at once never take each other for the publisher, who holds it alone; a dead link is removed
// while it is shared, so that no publisher is making a new one meanwhile.
bool is_live_link(const std::string& folder, const std::string& name)
{
	const std::string link = folder + "/" + name;
	struct stat info;
	if (!is_valid_name(name.c_str()) || lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
		return false;
	const int lock = open_lock_file(folder, name);
	if (lock < 0)
		return false;
	const bool published = flock(lock, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
	if (!published)
		unlink(link.c_str());
	close(lock);
	return published;
}

bool starts_with(const char* text, const char* prefix)
{
	return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "serialN" with N from 1: the old names of /dev/ttyS0, /dev/ttyS1, ...
bool old_serial_index(const char* name, int* index)
{
	if (!starts_with(name, "serial") || name[6] < '1' || name[6] > '9')
		return false;
	char* end = nullptr;
	long number = std::strtol(name + 6, &end, 10);
	if (*end != '\0' || number > 4096)
		return false;
	*index = int(number) - 1;
	return true;
}

bool entry_exists(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0;
}

// The kernel's consoles: each line of /proc/consoles ends with the device's "major:minor".
// /dev/console, the console itself, is one too.
bool is_console(dev_t device)
{
	if (device == makedev(5, 1))
		return true;
	std::ifstream consoles(serial_consoles_file());
	std::string line;
	while (std::getline(consoles, line)) {
		unsigned int major = 0, minor = 0;
		const size_t last = line.find_last_of(' ');
		if (last != std::string::npos &&
		    std::sscanf(line.c_str() + last + 1, "%u:%u", &major, &minor) == 2 &&
		    makedev(major, minor) == device)
			return true;
	}
	return false;
}

bool leads_to_console(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && is_console(info.st_rdev);
}

// ttyS devices exist for every possible UART; only those with hardware behind them have a
// type other than 0 (unknown).
bool has_uart(const char* name)
{
	std::ifstream type(std::string("/sys/class/tty/") + name + "/type");
	int value = 0;
	return type >> value && value != 0;
}

// The entries of a folder that `wanted` takes, sorted; with `shortNamesOnly`, only those that fit
// the device list's names.
std::vector<std::string> folder_entries(const std::string& path,
                                        const std::function<bool(const char*)>& wanted,
                                        bool shortNamesOnly = true)
{
	std::vector<std::string> names;
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr)
		return names;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.' &&
		    (!shortNamesOnly || std::strlen(entry->d_name) < B_OS_NAME_LENGTH))
			names.push_back(entry->d_name);
	}
	closedir(folder);
	// Asked once the folder is read: the check may remove entries.
	std::erase_if(names, [&](const std::string& name) { return !wanted(name.c_str()); });
	std::sort(names.begin(), names.end());
	return names;
}

bool any_name(const char*)
{
	return true;
}

// A console is left out: its name alone never opens it.
bool serial_device(const char* name)
{
	const bool serial = starts_with(name, "ttyUSB") || starts_with(name, "ttyACM") ||
	                    (starts_with(name, "ttyS") && has_uart(name));
	return serial && !leads_to_console(std::string(serial_device_folder()) + "/" + name);
}

} // namespace

status_t serial_ports_folder(BPath* folder, bool create, std::string* refusal)
{
	if (folder == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> levels;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/') {
		levels = {std::string(runtime) + "/glowbar"};
	} else {
		levels = {"/tmp/glowbar-" + std::to_string(geteuid())};
	}
	levels.push_back(levels.back() + "/ports");
	status_t status = folder->SetTo(levels.back().c_str());
	if (status != B_OK)
		return status;
	for (const std::string& level : levels) {
		status = check_private_folder(level, create, refusal);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

namespace {

std::mutex sStandInLock;
std::string sStandIn; // guarded by sStandInLock

} // namespace

void set_serial_port_stand_in(const char* portName)
{
	std::lock_guard lock(sStandInLock);
	sStandIn = portName != nullptr ? portName : "";
}

status_t serial_port_path(const char* portName, BPath* path)
{
	if (portName == nullptr || path == nullptr || portName[0] == '\0')
		return B_BAD_VALUE;
	std::string standIn;
	{
		std::lock_guard lock(sStandInLock);
		standIn = sStandIn;
	}
	// Only ever the published module: never a device that shares its name.
	if (!standIn.empty()) {
		BPath folder;
		serial_ports_folder(&folder);
		return path->SetTo(
		    (std::string(folder.Path() != nullptr ? folder.Path() : "") + "/" + standIn).c_str());
	}
	if (std::strchr(portName, '/') != nullptr)
		return path->SetTo(portName);
	if (std::strcmp(portName, ".") == 0 || std::strcmp(portName, "..") == 0)
		return B_BAD_VALUE;

	BPath folder;
	std::string device;
	if (serial_ports_folder(&folder) == B_OK && is_live_link(folder.Path(), portName)) {
		device = std::string(folder.Path()) + "/" + portName;
	} else {
		device = std::string(serial_device_folder()) + "/" + portName;
		int index;
		if (!entry_exists(device) && old_serial_index(portName, &index))
			device = std::string(serial_device_folder()) + "/ttyS" + std::to_string(index);
	}
	const status_t status = path->SetTo(device.c_str());
	// The bytes meant for a module would land on the machine's console: only its path, given
	// on purpose, opens it.
	if (status == B_OK && leads_to_console(device))
		return B_ENTRY_NOT_FOUND;
	return status;
}

std::vector<std::string> serial_device_names()
{
	std::vector<std::string> names;
	BPath folder;
	if (serial_ports_folder(&folder) == B_OK) {
		const std::string ports = folder.Path();
		names = folder_entries(ports, [&](const char* name) { return is_live_link(ports, name); });
	}
	for (const std::string& device : folder_entries(serial_device_folder(), serial_device)) {
		// A published port of the same name hides the device, as it does when opening.
		if (std::find(names.begin(), names.end(), device) == names.end())
			names.push_back(device);
	}
	return names;
}

std::vector<serial_stable_name> serial_stable_names()
{
	std::vector<serial_stable_name> names;
	const std::string folder = std::string(serial_device_folder()) + "/serial/by-id";
	for (const std::string& entry : folder_entries(folder, any_name, false)) {
		const std::string path = folder + "/" + entry;
		// The links lead to the device node itself (../../ttyUSB0); one that leads nowhere
		// belongs to an adapter that is not plugged in.
		std::error_code error;
		const std::filesystem::path device = std::filesystem::read_symlink(path, error);
		if (!error && std::filesystem::exists(path, error))
			names.push_back({path, device.filename()});
	}
	return names;
}

int lock_serial_port_name(const char* folder, const char* name, bigtime_t patience)
{
	if (folder == nullptr || name == nullptr || !is_valid_name(name))
		return B_BAD_VALUE;
	const int lock = open_lock_file(folder, name);
	if (lock < 0)
		return status_from_errno(-lock);
	// A lookup shares a free lock for a moment while it checks a link; a publisher waits that
	// out.
	const bigtime_t deadline = system_time() + patience;
	while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
		const int error = errno;
		if (error != EWOULDBLOCK || system_time() >= deadline) {
			close(lock);
			return error == EWOULDBLOCK ? B_NAME_IN_USE : status_from_errno(error);
		}
		snooze(2000);
	}
	return lock;
}

bool is_in_test_device_folder(const char* path)
{
	const std::string folder = serial_device_folder();
	return folder != "/dev" && path != nullptr && std::string(path).rfind(folder + "/", 0) == 0;
}

bool is_in_serial_ports_folder(const char* path)
{
	BPath folder;
	if (path == nullptr || serial_ports_folder(&folder) != B_OK)
		return false;
	const char* slash = std::strrchr(path, '/');
	return slash != nullptr && std::string(path, size_t(slash - path)) == folder.Path();
}

bool is_published_serial_port(const char* path)
{
	if (!is_in_serial_ports_folder(path))
		return false;
	const char* slash = std::strrchr(path, '/');
	return is_live_link(std::string(path, size_t(slash - path)), slash + 1);
}

bool is_published_serial_port(const char* path, dev_t device)
{
	// The publisher holds its lock before and after the link is seen leading to the device: a
	// link it set up then led to its own device. One that died meanwhile fails the second look;
	// a new publisher's link leads to its own new device, not to the one opened.
	if (!is_published_serial_port(path))
		return false;
	struct stat info;
	const bool leads = stat(path, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device;
	return leads && is_published_serial_port(path);
}
