// SPDX-License-Identifier: GPL-2.0-or-later

#include <FindDirectory.h>
#include <Path.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(FindDirectoryTest, SettingsFolderFollowsXdgConfigHome)
{
	CTemporaryFolder home;
	CScopedEnvironment homeVariable("HOME", home.Path());
	struct Case
	{
		const char* xdgConfigHome; // NULL: unset
		std::string expected;
	};
	const Case cases[] = {
	    {"/somewhere/config", "/somewhere/config"},
	    {nullptr, home / ".config"},
	    {"", home / ".config"},
	    {"relative/config", home / ".config"}, // relative values are ignored
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.xdgConfigHome != nullptr ? c.xdgConfigHome : "(unset)");
		CScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
		BPath path;
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_STREQ(path.Path(), c.expected.c_str());
	}
	// Without create nothing is made.
	struct stat info;
	EXPECT_NE(stat((home / ".config").c_str(), &info), 0);
}

TEST(FindDirectoryTest, CreateMakesTheMissingFoldersPrivate)
{
	CTemporaryFolder root;
	CScopedEnvironment xdg("XDG_CONFIG_HOME", root / "a/b/config");
	BPath path;
	ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
	EXPECT_EQ(path, (root / "a/b/config").c_str());
	struct stat info;
	ASSERT_EQ(stat(path.Path(), &info), 0);
	EXPECT_TRUE(S_ISDIR(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0700u);
	// An existing folder is fine.
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
}

TEST(FindDirectoryTest, UnknownFoldersAreRefused)
{
	BPath path("/tmp");
	EXPECT_EQ(find_directory(directory_which(1), &path), B_BAD_VALUE);
	EXPECT_NE(path.InitCheck(), B_OK);
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, nullptr), B_BAD_VALUE);
}
