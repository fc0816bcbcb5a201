// SPDX-License-Identifier: GPL-2.0-or-later
// BMemoryIO and BMallocIO: the two streams over memory share their position rules here.

#include <MallocIO.h>
#include <MemoryIO.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Streams over memory stay far below this; it keeps off_t sums from overflowing.
constexpr off_t kMaxMemorySize = off_t(1) << 40;

off_t seek_target(off_t current, off_t length, off_t position, uint32 seekMode)
{
	off_t origin;
	switch (seekMode) {
	case SEEK_SET:
		origin = 0;
		break;
	case SEEK_CUR:
		origin = current;
		break;
	case SEEK_END:
		origin = length;
		break;
	default:
		return B_BAD_VALUE;
	}
	if (position < -origin || position > kMaxMemorySize - origin)
		return B_BAD_VALUE;
	return origin + position;
}

ssize_t read_bytes(const uint8* data, size_t length, off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= length)
		return 0;
	size_t count = std::min(size, length - size_t(position));
	std::memcpy(buffer, data + position, count);
	return ssize_t(count);
}

} // namespace

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_bytes(fData.data(), fData.size(), position, buffer, size);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || position > kMaxMemorySize || size > size_t(kMaxMemorySize - position))
		return B_BAD_VALUE;
	size_t end = size_t(position) + size;
	if (end > fData.size())
		fData.resize(end);
	if (size > 0)
		std::memcpy(fData.data() + position, buffer, size);
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = seek_target(fPosition, off_t(fData.size()), position, seekMode);
	if (target >= 0)
		fPosition = target;
	return target;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0 || size > kMaxMemorySize)
		return B_BAD_VALUE;
	fData.resize(size_t(size));
	return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = off_t(fData.size());
	return B_OK;
}

BMemoryIO::BMemoryIO(void* buffer, size_t length)
    : fBuffer(static_cast<uint8*>(buffer)), fBufferSize(length), fLength(length), fReadOnly(false)
{
}

BMemoryIO::BMemoryIO(const void* buffer, size_t length)
    : fBuffer(static_cast<uint8*>(const_cast<void*>(buffer))), fBufferSize(length), fLength(length),
      fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return read_bytes(fBuffer, fLength, position, buffer, size);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fBufferSize)
		return 0;
	size_t count = std::min(size, fBufferSize - size_t(position));
	std::memcpy(fBuffer + position, buffer, count);
	fLength = std::max(fLength, size_t(position) + count);
	return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = seek_target(fPosition, off_t(fLength), position, seekMode);
	if (target >= 0)
		fPosition = target;
	return target;
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || size_t(size) > fBufferSize)
		return B_BAD_VALUE;
	fLength = size_t(size);
	return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = off_t(fLength);
	return B_OK;
}
