// SPDX-License-Identifier: GPL-2.0-or-later
// Status codes and errno values, and the texts shown to users for them.

#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

struct ErrnoPair
{
	int32_t status;
	int error;
};

// Read in both directions; where a status or an errno appears twice, the first pair is used.
constexpr ErrnoPair kErrnoPairs[] = {
    {B_ENTRY_NOT_FOUND, ENOENT},
    {B_PERMISSION_DENIED, EACCES},
    {B_PERMISSION_DENIED, EPERM},
    {B_NO_MEMORY, ENOMEM},
    {B_IO_ERROR, EIO},
    {B_BAD_VALUE, EINVAL},
    {B_BUSY, EBUSY},
    {B_FILE_EXISTS, EEXIST},
    {B_NOT_A_DIRECTORY, ENOTDIR},
    {B_IS_A_DIRECTORY, EISDIR},
    {B_NAME_TOO_LONG, ENAMETOOLONG},
    {B_TIMED_OUT, ETIMEDOUT},
    {B_WOULD_BLOCK, EAGAIN},
    {B_INTERRUPTED, EINTR},
    {B_CANCELED, ECANCELED},
    {B_DIRECTORY_NOT_EMPTY, ENOTEMPTY},
    {B_DEVICE_FULL, ENOSPC},
    {B_READ_ONLY_DEVICE, EROFS},
    {B_NO_MORE_FDS, EMFILE},
    {B_NO_MORE_FDS, ENFILE},
    {B_CROSS_DEVICE_LINK, EXDEV},
    {B_LINK_LIMIT, ELOOP},
    {B_BUSTED_PIPE, EPIPE},
    {B_UNSUPPORTED, EOPNOTSUPP},
    {B_FILE_ERROR, EBADF},
    {B_NOT_ALLOWED, EPERM},
    {B_NAME_NOT_FOUND, ENOENT},
    {B_BAD_THREAD_ID, ESRCH},
    {B_BAD_TEAM_ID, ESRCH},
    {B_BAD_DATA, EBADMSG},
    {B_DEV_NOT_READY, ENXIO},
    {B_ERROR, EIO},
};

struct StatusText
{
	int32_t status;
	const char* text;
};

constexpr StatusText kTexts[] = {
    {B_OK, "No error"},
    {B_ERROR, "General error"},
    {B_NO_MEMORY, "Out of memory"},
    {B_IO_ERROR, "Input/output error"},
    {B_PERMISSION_DENIED, "Permission denied"},
    {B_BAD_INDEX, "Index out of range"},
    {B_BAD_TYPE, "Bad argument type"},
    {B_BAD_VALUE, "Invalid argument"},
    {B_MISMATCHED_VALUES, "Mismatched values"},
    {B_NAME_NOT_FOUND, "Name not found"},
    {B_NAME_IN_USE, "Name in use"},
    {B_TIMED_OUT, "Operation timed out"},
    {B_INTERRUPTED, "Interrupted system call"},
    {B_WOULD_BLOCK, "Operation would block"},
    {B_CANCELED, "Operation canceled"},
    {B_NO_INIT, "Initialization failed"},
    {B_BUSY, "Device or resource busy"},
    {B_NOT_ALLOWED, "Operation not allowed"},
    {B_BAD_DATA, "Bad data"},
    {B_PARTIAL_READ, "Partial read"},
    {B_PARTIAL_WRITE, "Partial write"},
    {B_BAD_SEM_ID, "Bad semaphore ID"},
    {B_NO_MORE_SEMS, "No more semaphores"},
    {B_BAD_THREAD_ID, "Bad thread ID"},
    {B_NO_MORE_THREADS, "No more threads"},
    {B_BAD_THREAD_STATE, "Thread is inappropriate state"},
    {B_BAD_TEAM_ID, "Operation on invalid team"},
    {B_BAD_PORT_ID, "Bad port ID"},
    {B_NO_MORE_PORTS, "No more ports"},
    {B_BAD_IMAGE_ID, "Bad image ID"},
    {B_BAD_REPLY, "Bad reply"},
    {B_DUPLICATE_REPLY, "Duplicate reply"},
    {B_MESSAGE_TO_SELF, "Can't send message to self"},
    {B_BAD_HANDLER, "Bad handler"},
    {B_ALREADY_RUNNING, "Already running"},
    {B_LAUNCH_FAILED, "Launch failed"},
    {B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch"},
    {B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
    {B_LAUNCH_FAILED_APP_NOT_FOUND, "Application not found"},
    {B_LAUNCH_FAILED_NO_PREFERRED_APP, "No preferred application"},
    {B_NOT_A_MESSAGE, "Data is not a message"},
    {B_FILE_ERROR, "Bad file descriptor"},
    {B_FILE_EXISTS, "File exists"},
    {B_ENTRY_NOT_FOUND, "No such file or directory"},
    {B_NAME_TOO_LONG, "File name too long"},
    {B_NOT_A_DIRECTORY, "Not a directory"},
    {B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
    {B_DEVICE_FULL, "No space left on device"},
    {B_READ_ONLY_DEVICE, "Read-only file system"},
    {B_IS_A_DIRECTORY, "Is a directory"},
    {B_NO_MORE_FDS, "Too many open files"},
    {B_CROSS_DEVICE_LINK, "Cross-device link"},
    {B_LINK_LIMIT, "Too many symbolic links"},
    {B_BUSTED_PIPE, "Broken pipe"},
    {B_UNSUPPORTED, "Operation not supported"},
    {B_DEV_NOT_READY, "Device not ready"},
    {B_UNPUBLISHED_TERMINAL, "Pseudo-terminal not published in the ports folder"},
    {B_PORT_NAME_MOVED, "The port's name led to another device while it opened"},
    {B_NOT_A_TERMINAL, "Not a terminal device"},
};

// errno values fit well inside the POSIX range of status codes.
constexpr int kMaxErrno = 0x1000;

bool is_errno_status(int32_t status)
{
	return status > B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + kMaxErrno;
}

} // namespace

int32_t status_from_errno(int error)
{
	if (error == 0)
		return B_OK;
	for (const ErrnoPair& pair : kErrnoPairs) {
		if (pair.error == error)
			return pair.status;
	}
	if (error > 0 && error < kMaxErrno)
		return B_POSIX_ERROR_BASE + error;
	return B_ERROR;
}

int errno_from_status(int32_t status)
{
	if (status >= 0)
		return 0;
	for (const ErrnoPair& pair : kErrnoPairs) {
		if (pair.status == status)
			return pair.error;
	}
	if (is_errno_status(status))
		return status - B_POSIX_ERROR_BASE;
	return EINVAL;
}

const char* status_text(int32_t status)
{
	for (const StatusText& entry : kTexts) {
		if (entry.status == status)
			return entry.text;
	}
	if (is_errno_status(status)) {
		// The C library's own text; unlike strerror it is a constant string, safe from any thread.
		const char* text = strerrordesc_np(status - B_POSIX_ERROR_BASE);
		if (text != nullptr)
			return text;
	}
	if (status > 0)
		return "No error";
	return "Unknown error";
}
