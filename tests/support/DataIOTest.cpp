// SPDX-License-Identifier: GPL-2.0-or-later

#include <MallocIO.h>
#include <MemoryIO.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

TEST(DataIOTest, MallocIOGrowsAndReadsBackAtItsPosition)
{
	BMallocIO stream;
	EXPECT_EQ(stream.Write("hello", 5), 5);
	EXPECT_EQ(stream.Position(), 5);
	EXPECT_EQ(stream.WriteAt(8, "!", 1), 1); // past the end: the gap reads as zeros
	off_t size = 0;
	ASSERT_EQ(stream.GetSize(&size), B_OK);
	EXPECT_EQ(size, 9);
	EXPECT_EQ(std::memcmp(stream.Buffer(), "hello\0\0\0!", 9), 0);

	char buffer[16] = {};
	EXPECT_EQ(stream.Seek(1, SEEK_SET), 1);
	EXPECT_EQ(stream.Read(buffer, 4), 4);
	EXPECT_STREQ(buffer, "ello");
	EXPECT_EQ(stream.Seek(-1, SEEK_END), 8);
	EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 1);
	EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(stream.Seek(-100, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(stream.Position(), 9);

	ASSERT_EQ(stream.SetSize(2), B_OK);
	EXPECT_EQ(stream.BufferLength(), 2u);
}

TEST(DataIOTest, MemoryIOStaysInsideItsBuffer)
{
	char storage[8] = "abcdefg";
	BMemoryIO stream(storage, sizeof(storage));
	EXPECT_EQ(stream.WriteAt(6, "XYZ", 3), 2);
	EXPECT_EQ(std::memcmp(storage, "abcdefXY", 8), 0);
	EXPECT_EQ(stream.WriteAt(8, "Z", 1), 0);
	EXPECT_EQ(stream.SetSize(9), B_BAD_VALUE);

	const char constant[] = "read only";
	BMemoryIO reader(static_cast<const void*>(constant), sizeof(constant));
	EXPECT_EQ(reader.Write("x", 1), B_NOT_ALLOWED);
	char buffer[32] = {};
	EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), ssize_t(sizeof(constant)));
	EXPECT_STREQ(buffer, "read only");
}

TEST(DataIOTest, ReadExactlyReportsAShortStream)
{
	const char data[] = {1, 2, 3};
	BMemoryIO stream(static_cast<const void*>(data), sizeof(data));
	char buffer[8];
	size_t got = 0;
	EXPECT_EQ(stream.ReadExactly(buffer, 2, &got), B_OK);
	EXPECT_EQ(got, 2u);
	EXPECT_EQ(stream.ReadExactly(buffer, 4, &got), B_PARTIAL_READ);
	EXPECT_EQ(got, 1u);
	EXPECT_EQ(buffer[0], 3);

	BDataIO plain;
	EXPECT_EQ(plain.Write("x", 1), B_NOT_SUPPORTED);
	EXPECT_EQ(plain.WriteExactly("x", 1), B_NOT_SUPPORTED);
}
