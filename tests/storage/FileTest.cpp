// SPDX-License-Identifier: GPL-2.0-or-later

#include <Entry.h>
#include <File.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace {

void write_text(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(FileTest, WritingWithoutEraseKeepsTheOldTail)
{
	CTemporaryFolder folder;
	std::string path = folder / "settings";
	write_text(path, "0123456789");

	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(file.Write("short", 5), 5);
	file.Unset();
	EXPECT_EQ(read_file(path), "short56789");

	BFile erased(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(erased.InitCheck(), B_OK);
	EXPECT_EQ(erased.Write("new", 3), 3);
	erased.Unset();
	EXPECT_EQ(read_file(path), "new");
}

TEST(FileTest, OpenModesDecideWhatHappens)
{
	CTemporaryFolder folder;
	std::string existing = folder / "existing";
	write_text(existing, "data");
	mode_t oldMask = umask(022);
	struct Case
	{
		std::string path;
		uint32 mode;
		status_t expected;
	};
	const Case cases[] = {
	    {existing, B_READ_ONLY, B_OK},
	    {folder / "missing", B_READ_ONLY, B_ENTRY_NOT_FOUND},
	    {folder / "missing", B_WRITE_ONLY, B_ENTRY_NOT_FOUND},
	    {folder / "created", B_WRITE_ONLY | B_CREATE_FILE, B_OK},
	    {existing, B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS},
	    {folder.Path(), B_READ_ONLY, B_IS_A_DIRECTORY},
	    {folder / "no/such/folder", B_WRITE_ONLY | B_CREATE_FILE, B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
		BFile file(c.path.c_str(), c.mode);
		EXPECT_EQ(file.InitCheck(), c.expected);
	}
	umask(oldMask);

	struct stat info;
	ASSERT_EQ(stat((folder / "created").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0644u);
	EXPECT_EQ(read_file(existing), "data");
}

TEST(FileTest, AccessModeLimitsReadsAndWrites)
{
	CTemporaryFolder folder;
	std::string path = folder / "file";
	write_text(path, "content");
	char buffer[16] = {};

	BFile reader(path.c_str(), B_READ_ONLY);
	EXPECT_TRUE(reader.IsReadable());
	EXPECT_FALSE(reader.IsWritable());
	EXPECT_LT(reader.Write("x", 1), 0);
	EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 7);

	BFile writer(path.c_str(), B_WRITE_ONLY);
	EXPECT_LT(writer.Read(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(read_file(path), "content");

	BFile unset;
	EXPECT_EQ(unset.Read(buffer, 1), B_NO_INIT);
	EXPECT_EQ(unset.Write("x", 1), B_NO_INIT);
}

TEST(FileTest, RandomAccessAndSize)
{
	CTemporaryFolder folder;
	std::string path = folder / "file";
	write_text(path, "0123456789");

	BFile file(path.c_str(), B_READ_WRITE | B_OPEN_AT_END);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(file.Position(), 10);
	EXPECT_EQ(file.Write("AB", 2), 2);
	EXPECT_EQ(file.WriteAt(0, "x", 1), 1);
	EXPECT_EQ(file.Position(), 12); // WriteAt leaves the position alone

	char buffer[4] = {};
	EXPECT_EQ(file.ReadAt(9, buffer, 3), 3);
	EXPECT_STREQ(buffer, "9AB");
	EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
	EXPECT_EQ(file.Read(buffer, 2), 2);
	EXPECT_EQ(std::string(buffer, 2), "23");
	EXPECT_EQ(file.ReadAt(-1, buffer, 1), B_BAD_VALUE);

	off_t size = 0;
	EXPECT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 12);
	EXPECT_EQ(file.SetSize(4), B_OK);
	file.Unset();
	EXPECT_EQ(read_file(path), "x123");
}

TEST(FileTest, OpensByEntryRef)
{
	CTemporaryFolder folder;
	std::string path = folder / "by ref";
	write_text(path, "ref");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	BFile file(&ref, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	char buffer[3];
	EXPECT_EQ(file.Read(buffer, 3), 3);
	EXPECT_EQ(BFile(static_cast<const entry_ref*>(nullptr), B_READ_ONLY).InitCheck(), B_BAD_VALUE);
}
