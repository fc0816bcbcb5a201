// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>

// A file the emulator writes what it saw to (a capture, the screen as text or a picture, the
// counts). Outputs never block: the file is opened without waiting, so a FIFO nobody reads is
// an error at once, and its writes wait a bounded time for a reader that does not keep up. The
// first failure is kept, to be reported when the run ends; nothing is written after it.
class COutputFile
{
public:
	COutputFile() = default;
	~COutputFile();
	COutputFile(const COutputFile&) = delete;
	COutputFile& operator=(const COutputFile&) = delete;

	// Opens path for writing, at its end with append, else emptied.
	status_t Open(const char* path, bool append);
	bool IsOpen() const { return fFd >= 0; }
	void Write(std::string_view bytes);
	// Closes the file; the first failure of all its writes and its close, else B_OK.
	status_t Close();
	status_t Status() const { return fStatus; }

private:
	int fFd = -1;
	status_t fStatus = B_OK;
};

// Writes the whole file at once as COutputFile does; the first failure, else B_OK.
status_t write_output_file(const char* path, std::string_view bytes);
