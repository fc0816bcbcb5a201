// SPDX-License-Identifier: GPL-2.0-or-later

#include "OutputFile.h"

#include <Errors.h>
#include <WriteFully.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

COutputFile::~COutputFile()
{
	Close();
}

status_t COutputFile::Open(const char* path, bool append)
{
	Close();
	int fd;
	do {
		fd = open(path,
		          O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
		              (append ? O_APPEND : O_TRUNC),
		          0666);
	} while (fd < 0 && errno == EINTR);
	fStatus = fd >= 0 ? B_OK : status_from_errno(errno);
	fFd = fd;
	return fStatus;
}

void COutputFile::Write(std::string_view bytes)
{
	if (fFd >= 0 && fStatus == B_OK)
		fStatus = write_fully(fFd, bytes.data(), bytes.size());
}

status_t COutputFile::Close()
{
	if (fFd >= 0) {
		// A full disk may say so only now.
		if (close(fFd) != 0 && fStatus == B_OK && errno != EINTR)
			fStatus = status_from_errno(errno);
		fFd = -1;
	}
	return fStatus;
}

status_t write_output_file(const char* path, std::string_view bytes)
{
	COutputFile file;
	if (file.Open(path, false) != B_OK)
		return file.Status();
	file.Write(bytes);
	return file.Close();
}
