// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A stream over a fixed buffer that the caller owns. Its length starts at the buffer's size and
// never exceeds it; a stream over a const buffer is read-only.

#include <DataIO.h>

class BMemoryIO : public BPositionIO
{
public:
	BMemoryIO(void* buffer, size_t length);
	BMemoryIO(const void* buffer, size_t length);

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override; // at most the buffer's size
	status_t GetSize(off_t* size) const override;

private:
	uint8* fBuffer;
	size_t fBufferSize;
	size_t fLength;
	off_t fPosition = 0;
	bool fReadOnly;
};
