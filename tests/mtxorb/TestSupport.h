#pragma once

#include <SupportDefs.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Polls until `condition` holds or the deadline passes; true when it held.
template <typename Condition>
bool wait_for(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
	auto end = std::chrono::steady_clock::now() + deadline;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// A private XDG_RUNTIME_DIR for one test, removed with everything in it afterwards.
class CTemporaryRuntimeFolder
{
public:
	CTemporaryRuntimeFolder()
	{
		char pattern[] = "/tmp/mtxorb-test-XXXXXX";
		fPath = mkdtemp(pattern);
		setenv("XDG_RUNTIME_DIR", fPath.c_str(), 1);
	}
	~CTemporaryRuntimeFolder()
	{
		unsetenv("XDG_RUNTIME_DIR");
		std::error_code ignored;
		std::filesystem::remove_all(fPath, ignored);
	}
	const std::string& Path() const { return fPath; }
	std::string PortsFolder() const { return fPath + "/glowbar/ports"; }

private:
	std::string fPath;
};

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
