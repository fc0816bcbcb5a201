// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A regular file opened with one of the storage kit's open modes. The descriptor closes with the
// object.

#include <DataIO.h>
#include <StorageDefs.h>

class BEntry;
struct entry_ref;

class BFile : public BPositionIO
{
public:
	BFile() = default;
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	~BFile() override;

	BFile(const BFile&) = delete;
	BFile& operator=(const BFile&) = delete;

	// Files are created 0644 (less the umask) and truncated only with B_ERASE_FILE. A folder
	// gives B_IS_A_DIRECTORY.
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	int fFd = -1;
	uint32 fOpenMode = 0;
	status_t fStatus = B_NO_INIT;
};
