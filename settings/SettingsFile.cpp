#include "SettingsFile.h"

#include <Errors.h>
#include <Message.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

class CFileDescriptor
{
public:
	explicit CFileDescriptor(int fd) : fFd(fd) {}
	~CFileDescriptor()
	{
		if (fFd >= 0)
			close(fFd);
	}
	CFileDescriptor(const CFileDescriptor&) = delete;
	CFileDescriptor& operator=(const CFileDescriptor&) = delete;

	int Get() const { return fFd; }

private:
	int fFd;
};

} // namespace

status_t read_settings_file(const char* path, BMessage* message)
{
	if (path == nullptr || path[0] == '\0' || message == nullptr)
		return B_BAD_VALUE;
	// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
	int fd;
	do {
		fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
	} while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return status_from_errno(errno);
	CFileDescriptor file(fd);
	struct stat info;
	if (fstat(file.Get(), &info) != 0)
		return status_from_errno(errno);
	if (!S_ISREG(info.st_mode))
		return B_NOT_A_MESSAGE;

	std::vector<char> bytes(kMaxSettingsFileSize);
	size_t length = 0;
	while (length < bytes.size()) {
		const ssize_t count = read(file.Get(), bytes.data() + length, bytes.size() - length);
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0)
			return status_from_errno(errno);
		if (count == 0)
			break;
		length += size_t(count);
	}
	return message->Unflatten(bytes.data(), ssize_t(length));
}
