// SPDX-License-Identifier: GPL-2.0-or-later

#include "PortList.h"

#include <addon/display/LcddAddress.h>
#include <addon/settings-tool/LcddReport.h>
#include <addon/settings-tool/PortProblem.h>

#include <Errors.h>
#include <SerialPort.h>
#include <TerminalText.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

status_t port_target(const char* portName, std::string* target)
{
	BPath path;
	status_t status = serial_port_path(portName, &path);
	if (status != B_OK)
		return status;
	char resolved[PATH_MAX];
	*target = realpath(path.Path(), resolved) != NULL ? resolved : path.Path();
	struct stat info;
	if (stat(path.Path(), &info) != 0)
		return status_from_errno(errno);
	return S_ISCHR(info.st_mode) ? B_OK : B_NOT_A_TERMINAL;
}

void print_ports(FILE* out)
{
	const std::vector<serial_stable_name> stableNames = serial_stable_names();
	for (const std::string& name : serial_device_names()) {
		std::string target;
		status_t status = port_target(name.c_str(), &target);
		// Looked at, not opened: opening a port can reset what hangs on it.
		if (status == B_OK && access(target.c_str(), R_OK | W_OK) != 0)
			status = status_from_errno(errno);
		std::string line = name + ": " + target + ", " +
		                   (status == B_OK ? "may be opened" : port_problem(name.c_str(), status));
		for (const serial_stable_name& stable : stableNames) {
			if (stable.device == name)
				line += "; stable name " + stable.path;
		}
		fprintf(out, "%s\n", terminal_text(line).c_str());
	}
	// LCDd on this machine, when one answers: it is asked, as asking it changes nothing.
	lcdd_server server;
	if (lcdd_answers(kLcddLocalName, kLcddAnswerTimeout, &server) == B_OK)
		fprintf(out, "%s: LCDd on this machine (localhost:%d), %s\n", kLcddLocalName,
		        kLcddDefaultPort, lcdd_report(server).c_str());
}
