// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Byte streams. BDataIO reads and writes in sequence; BPositionIO adds a position and random
// access, and implements Read and Write on ReadAt and WriteAt at that position.

#include <SupportDefs.h>

#include <sys/types.h>

class BDataIO
{
public:
	BDataIO() = default;
	virtual ~BDataIO();

	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;

	// The number of bytes moved (possibly fewer than asked; 0 at the end), or an error status.
	// The defaults answer B_NOT_SUPPORTED.
	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual status_t Flush();

	// Repeat Read or Write until all size bytes have moved. A stream that ends first gives
	// B_PARTIAL_READ / B_PARTIAL_WRITE; bytesMoved (if given) tells how many did move.
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = nullptr);
	status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = nullptr);
};

class BPositionIO : public BDataIO
{
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END; the result is the new position or an error.
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};
