#include "PortProblem.h"

#include <Errors.h>
#include <SerialPort.h>

#include <grp.h>
#include <sys/stat.h>

std::string port_problem(const char* portName, status_t status)
{
	if (status == B_BUSY)
		return "busy";
	if (status != B_PERMISSION_DENIED)
		return status_text(status);
	// Serial devices belong to a group whose members may use them; name the device's own.
	std::string group = "dialout";
	BPath path;
	struct stat info;
	if (serial_port_path(portName, &path) == B_OK && stat(path.Path(), &info) == 0) {
		if (const struct group* entry = getgrgid(info.st_gid); entry != NULL && info.st_gid != 0)
			group = entry->gr_name;
	}
	return "permission denied (add yourself to the group " + group + ")";
}
