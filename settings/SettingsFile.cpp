// SPDX-License-Identifier: GPL-2.0-or-later

#include "SettingsFile.h"

#include <Errors.h>
#include <Message.h>
#include <WriteFully.h>

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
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
	// The descriptor's own close, whose failure can be the first news of a full disk.
	status_t Close()
	{
		const int fd = fFd;
		fFd = -1;
		return close(fd) == 0 ? B_OK : status_from_errno(errno);
	}

private:
	int fFd;
};

// A new file that is removed again unless it was renamed into place.
class CNewFile
{
public:
	CNewFile() = default;
	~CNewFile()
	{
		if (!fPath.empty())
			unlink(fPath.c_str());
	}
	CNewFile(const CNewFile&) = delete;
	CNewFile& operator=(const CNewFile&) = delete;

	// Creates a file of a name of its own beside `target`, with `mode` less the umask; O_EXCL
	// opens nothing that was there already.
	status_t Create(const std::string& target, mode_t mode, int* fd)
	{
		static std::atomic<unsigned> sCount;
		const size_t slash = target.rfind('/');
		const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
		const std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
		for (int attempt = 0; attempt < 100; attempt++) {
			// Hidden; the process and a count keep saves at the same time apart.
			std::string path = folder + "." + leaf + ".new-" + std::to_string(long(getpid())) +
			                   "-" + std::to_string(sCount++);
			do {
				*fd =
				    open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
			} while (*fd < 0 && errno == EINTR);
			if (*fd >= 0) {
				fPath = std::move(path);
				return B_OK;
			}
			if (errno != EEXIST)
				return status_from_errno(errno);
		}
		return B_FILE_EXISTS;
	}

	status_t RenameTo(const std::string& target)
	{
		if (rename(fPath.c_str(), target.c_str()) != 0)
			return status_from_errno(errno);
		fPath.clear();
		return B_OK;
	}

private:
	std::string fPath;
};

// The regular file that a save to `path` replaces, where a symbolic link leads, and the
// permissions the new file is to have. `path` itself when nothing is there yet.
status_t file_to_replace(const char* path, std::string* target, mode_t* mode, bool* exists)
{
	*target = path;
	*mode = 0644;
	*exists = false;
	struct stat info;
	if (lstat(path, &info) != 0)
		return errno == ENOENT ? B_OK : status_from_errno(errno);
	if (S_ISLNK(info.st_mode)) {
		// A link that leads nowhere is left as the user made it.
		char resolved[PATH_MAX];
		if (realpath(path, resolved) == nullptr || stat(resolved, &info) != 0)
			return status_from_errno(errno);
		*target = resolved;
	}
	if (S_ISDIR(info.st_mode))
		return B_IS_A_DIRECTORY;
	if (!S_ISREG(info.st_mode))
		return B_NOT_ALLOWED;
	*mode = info.st_mode & 07777;
	*exists = true;
	return B_OK;
}

// The signals that end a program from outside held back in the saving thread while a save
// makes, writes and renames its temporary file, so that none outlives its save: they arrive as
// soon as it is done. The faults a thread raises itself are left alone.
class CSaveSignalsHeld
{
public:
	CSaveSignalsHeld()
	{
		sigset_t held;
		sigfillset(&held);
		for (int fault : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP})
			sigdelset(&held, fault);
		pthread_sigmask(SIG_BLOCK, &held, &fFormer);
	}
	~CSaveSignalsHeld() { pthread_sigmask(SIG_SETMASK, &fFormer, nullptr); }
	CSaveSignalsHeld(const CSaveSignalsHeld&) = delete;
	CSaveSignalsHeld& operator=(const CSaveSignalsHeld&) = delete;

private:
	sigset_t fFormer;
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

status_t write_settings_file(const char* path, const BMessage& message)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	const ssize_t size = message.FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::vector<char> bytes(static_cast<size_t>(size));
	status_t status = message.Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;

	std::string target;
	mode_t mode;
	bool exists;
	status = file_to_replace(path, &target, &mode, &exists);
	if (status != B_OK)
		return status;
	// Made first and so gone last: the temporary file is removed before a signal comes.
	CSaveSignalsHeld held;
	CNewFile newFile;
	int fd;
	status = newFile.Create(target, mode, &fd);
	if (status != B_OK)
		return status;
	CFileDescriptor file(fd);
	// The old file's permissions exactly, as the umask cut them when it was made.
	if (exists && fchmod(file.Get(), mode) != 0)
		return status_from_errno(errno);
	status = write_fully(file.Get(), bytes.data(), bytes.size());
	// On the disk before the rename: otherwise a crash can leave the new name on an empty file.
	if (status == B_OK && fsync(file.Get()) != 0)
		status = status_from_errno(errno);
	if (status == B_OK)
		status = file.Close();
	if (status == B_OK)
		status = newFile.RenameTo(target);
	return status;
}
