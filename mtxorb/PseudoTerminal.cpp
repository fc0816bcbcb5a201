// SPDX-License-Identifier: GPL-2.0-or-later

#include "PseudoTerminal.h"

#include <LineSpeed.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

CPseudoTerminal::~CPseudoTerminal()
{
	Close();
}

status_t CPseudoTerminal::Open(int32 bitsPerSecond)
{
	Close();
	if (bitsPerSecond <= 0)
		return B_BAD_VALUE;

	fMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	char path[PATH_MAX];
	int packetMode = 1;
	termios settings;
	bool ready = fMaster >= 0 && grantpt(fMaster) == 0 && unlockpt(fMaster) == 0 &&
	             ptsname_r(fMaster, path, sizeof(path)) == 0 &&
	             ioctl(fMaster, TIOCPKT, &packetMode) == 0 &&
	             (fSlave = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC)) >= 0 &&
	             tcgetattr(fSlave, &settings) == 0;
	if (ready) {
		// Raw both ways, 8N1: a cooked slave would turn 0x0A into 0D 0A and echo the module's
		// answers back into the line.
		cfmakeraw(&settings);
		settings.c_cflag |= CLOCAL | CREAD;
		ready = tcsetattr(fSlave, TCSANOW, &settings) == 0;
	}
	status_t status =
	    ready ? set_line_speed(fSlave, uint32(bitsPerSecond)) : status_from_errno(errno);
	if (status != B_OK) {
		Close();
		return status;
	}
	fSlavePath = path;
	// Without the watch the port still works; only a non-root writer's reopen may be refused.
	fCloseWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fCloseWatch >= 0 &&
	    inotify_add_watch(fCloseWatch, path, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
		close(fCloseWatch);
		fCloseWatch = -1;
	}
	return B_OK;
}

void CPseudoTerminal::WriterClosed()
{
	alignas(inotify_event) char events[1024];
	while (read(fCloseWatch, events, sizeof(events)) > 0) {
	}
	ioctl(fSlave, TIOCNXCL);
}

void CPseudoTerminal::Close()
{
	if (fCloseWatch >= 0)
		close(fCloseWatch);
	fCloseWatch = -1;
	if (fSlave >= 0)
		close(fSlave);
	if (fMaster >= 0)
		close(fMaster);
	fSlave = fMaster = -1;
	fSlavePath.clear();
}
