// SPDX-License-Identifier: GPL-2.0-or-later

#include <DataIO.h>

#include <cstdint>
#include <cstdio>

namespace {

// Repeats step (a Read or a Write of the rest after the bytes done) until size bytes moved.
template <typename Step>
status_t move_exactly(size_t size, size_t* bytesMoved, status_t endedEarly, Step step)
{
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t result = step(done);
		if (result <= 0) {
			status = result < 0 ? status_t(result) : endedEarly;
			break;
		}
		done += size_t(result);
	}
	if (bytesMoved != nullptr)
		*bytesMoved = done;
	return status;
}

} // namespace

BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_SUPPORTED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	auto* bytes = static_cast<uint8_t*>(buffer);
	return move_exactly(size, bytesRead, B_PARTIAL_READ,
	                    [&](size_t done) { return Read(bytes + done, size - done); });
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const auto* bytes = static_cast<const uint8_t*>(buffer);
	return move_exactly(size, bytesWritten, B_PARTIAL_WRITE,
	                    [&](size_t done) { return Write(bytes + done, size - done); });
}

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return ssize_t(position);
	ssize_t result = ReadAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	if (position < 0)
		return ssize_t(position);
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

status_t BPositionIO::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

status_t BPositionIO::GetSize(off_t*) const
{
	return B_NOT_SUPPORTED;
}
