// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Opening the emulated module's line as a serial driver does.

#include <SupportDefs.h>

#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Opens a port the way a serial driver does: exclusively, raw, at the given speed and framing.
inline int open_port(const std::string& path, speed_t speed, tcflag_t framing = CS8)
{
	int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	termios settings;
	if (ioctl(fd, TIOCEXCL) != 0 || tcgetattr(fd, &settings) != 0) {
		close(fd);
		return -1;
	}
	cfmakeraw(&settings);
	settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
	settings.c_cflag |= framing | CLOCAL | CREAD;
	cfsetspeed(&settings, speed);
	if (tcsetattr(fd, TCSANOW, &settings) != 0) {
		close(fd);
		return -1;
	}
	return fd;
}
