// SPDX-License-Identifier: GPL-2.0-or-later
// The kernel's termios2 interface takes a speed as a number; glibc's termios only knows the
// Bnnn constants. Its header clashes with <termios.h>, so it lives alone in this file.

#include "LineSpeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cerrno>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

status_t set_line_speed(int fd, uint32 bitsPerSecond)
{
	termios2 settings;
	if (ioctl(fd, TCGETS2, &settings) != 0)
		return status_from_errno(errno);
	settings.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
	settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
	settings.c_ospeed = bitsPerSecond;
	settings.c_ispeed = bitsPerSecond;
	if (ioctl(fd, TCSETS2, &settings) != 0)
		return status_from_errno(errno);
	return B_OK;
}

status_t get_line_speed(int fd, uint32* bitsPerSecond)
{
	termios2 settings;
	if (ioctl(fd, TCGETS2, &settings) != 0)
		return status_from_errno(errno);
	*bitsPerSecond = settings.c_ospeed;
	return B_OK;
}
