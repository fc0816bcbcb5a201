// SPDX-License-Identifier: GPL-2.0-or-later

#include <Directory.h>
#include <Entry.h>
#include <File.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

TEST(DirectoryTest, CreateDirectoryMakesOneLevel)
{
	CTemporaryFolder folder;
	mode_t oldMask = umask(022);
	BDirectory unset;
	BDirectory created;
	EXPECT_EQ(unset.CreateDirectory((folder / "Kv-Amp").c_str(), &created), B_OK);
	umask(oldMask);
	EXPECT_EQ(created.InitCheck(), B_OK);
	struct stat info;
	ASSERT_EQ(stat((folder / "Kv-Amp").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0755u);

	EXPECT_EQ(unset.CreateDirectory((folder / "Kv-Amp").c_str(), nullptr), B_FILE_EXISTS);
	EXPECT_EQ(unset.CreateDirectory((folder / "a/b").c_str(), nullptr), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(unset.CreateDirectory("relative", nullptr), B_NO_INIT);

	// Relative paths are taken below the directory.
	EXPECT_EQ(created.CreateDirectory("inner", nullptr), B_OK);
	EXPECT_TRUE(created.Contains("inner"));
	EXPECT_FALSE(created.Contains("other"));
}

TEST(DirectoryTest, CreatesFilesAndNamesItsEntry)
{
	CTemporaryFolder folder;
	BDirectory directory(folder.Path().c_str());
	ASSERT_EQ(directory.InitCheck(), B_OK);
	BFile file;
	ASSERT_EQ(directory.CreateFile("new", &file), B_OK);
	EXPECT_EQ(file.Write("abc", 3), 3);
	EXPECT_EQ(directory.CreateFile("new", nullptr, true), B_FILE_EXISTS);

	BEntry entry;
	ASSERT_EQ(directory.GetEntry(&entry), B_OK);
	EXPECT_TRUE(entry.IsDirectory());

	EXPECT_EQ(BDirectory((folder / "new").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(BDirectory((folder / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}
