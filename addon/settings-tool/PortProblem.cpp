// SPDX-License-Identifier: GPL-2.0-or-later

#include "PortProblem.h"

#include <Errors.h>
#include <SerialPort.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// The groups made for serial devices. Any other group of a device gives more than its serial
// port: "tty" writes to every user's terminal.
bool is_serial_group(const char* name)
{
	return strcmp(name, "dialout") == 0 || strcmp(name, "uucp") == 0;
}

} // namespace

std::string port_problem(const char* portName, status_t status)
{
	if (status == B_BUSY)
		return "busy";
	if (status != B_PERMISSION_DENIED)
		return status_text(status);
	BPath path;
	struct stat info;
	if (serial_port_path(portName, &path) != B_OK || stat(path.Path(), &info) != 0)
		return "permission denied";
	const struct group* group = getgrgid(info.st_gid);
	if (group != NULL && is_serial_group(group->gr_name))
		return std::string("permission denied (add yourself to the group ") + group->gr_name + ")";
	const struct passwd* owner = getpwuid(info.st_uid);
	const std::string user = owner != NULL ? owner->pw_name : std::to_string(info.st_uid);
	const std::string groupName = group != NULL ? group->gr_name : std::to_string(info.st_gid);
	return "permission denied (" + std::string(path.Path()) + " belongs to user " + user +
	       " and group " + groupName + ")";
}
