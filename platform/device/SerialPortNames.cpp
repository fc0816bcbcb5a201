// Port names: the user's ports folder, the devices in /dev, and the old "serialN" names.

#include <SerialPort.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string sDeviceFolder = "/dev";

// A folder that nobody else can change: ours, a real folder (not a link), not writable by
// group or others. Anything else could redirect our port names to another user's device.
status_t check_private_folder(const std::string& path, bool create)
{
	if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat info;
	if (lstat(path.c_str(), &info) != 0)
		return status_from_errno(errno);
	if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 022) != 0)
		return B_PERMISSION_DENIED;
	return B_OK;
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
std::vector<std::string> folder_entries(const std::string& path, bool (*wanted)(const char*),
                                        bool shortNamesOnly = true)
{
	std::vector<std::string> names;
	DIR* folder = opendir(path.c_str());
	if (folder == nullptr)
		return names;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.' &&
		    (!shortNamesOnly || std::strlen(entry->d_name) < B_OS_NAME_LENGTH) &&
		    wanted(entry->d_name))
			names.push_back(entry->d_name);
	}
	closedir(folder);
	std::sort(names.begin(), names.end());
	return names;
}

bool any_name(const char*)
{
	return true;
}

bool serial_device(const char* name)
{
	if (starts_with(name, "ttyUSB") || starts_with(name, "ttyACM"))
		return true;
	return starts_with(name, "ttyS") && has_uart(name);
}

} // namespace

status_t serial_ports_folder(BPath* folder, bool create)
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
		status = check_private_folder(level, create);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

status_t serial_port_path(const char* portName, BPath* path)
{
	if (portName == nullptr || path == nullptr || portName[0] == '\0')
		return B_BAD_VALUE;
	if (std::strchr(portName, '/') != nullptr)
		return path->SetTo(portName);
	if (std::strcmp(portName, ".") == 0 || std::strcmp(portName, "..") == 0)
		return B_BAD_VALUE;

	BPath folder;
	if (serial_ports_folder(&folder) == B_OK && folder.Append(portName) == B_OK &&
	    entry_exists(folder.Path()))
		return path->SetTo(folder.Path());

	std::string device = sDeviceFolder + "/" + portName;
	int index;
	if (!entry_exists(device) && old_serial_index(portName, &index))
		device = sDeviceFolder + "/ttyS" + std::to_string(index);
	return path->SetTo(device.c_str());
}

std::vector<std::string> serial_device_names()
{
	std::vector<std::string> names;
	BPath folder;
	if (serial_ports_folder(&folder) == B_OK)
		names = folder_entries(folder.Path(), any_name);
	for (const std::string& device : folder_entries(sDeviceFolder, serial_device)) {
		// A published port of the same name hides the device, as it does when opening.
		if (std::find(names.begin(), names.end(), device) == names.end())
			names.push_back(device);
	}
	return names;
}

std::vector<serial_stable_name> serial_stable_names()
{
	std::vector<serial_stable_name> names;
	const std::string folder = sDeviceFolder + "/serial/by-id";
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

void set_serial_device_folder_for_tests(const char* folder)
{
	sDeviceFolder = folder != nullptr ? folder : "/dev";
}
