// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A stream over a growing buffer in memory: writes past the end extend it.

#include <DataIO.h>

#include <vector>

class BMallocIO : public BPositionIO
{
public:
	BMallocIO() = default;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	const void* Buffer() const { return fData.data(); }
	size_t BufferLength() const { return fData.size(); }

private:
	std::vector<uint8> fData;
	off_t fPosition = 0;
};
