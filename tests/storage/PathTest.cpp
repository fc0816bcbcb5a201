// SPDX-License-Identifier: GPL-2.0-or-later

#include <Path.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

TEST(PathTest, AppendAddsLevelsWithoutNormalising)
{
	BPath path("/home/user/.config");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(path.Append("Kv-Amp"), B_OK);
	EXPECT_EQ(path.Append("VisPlugin_Glowbar.preferences"), B_OK);
	EXPECT_STREQ(path.Path(), "/home/user/.config/Kv-Amp/VisPlugin_Glowbar.preferences");
	EXPECT_STREQ(path.Leaf(), "VisPlugin_Glowbar.preferences");

	BPath unnormalised("/a/b");
	EXPECT_EQ(unnormalised.Append("../c/./d"), B_OK);
	EXPECT_STREQ(unnormalised.Path(), "/a/b/../c/./d");

	BPath root("/");
	EXPECT_EQ(root.Append("doc"), B_OK);
	EXPECT_STREQ(root.Path(), "/doc");
}

TEST(PathTest, AbsoluteLeavesAndUnsetPathsAreRefused)
{
	BPath path("/a");
	EXPECT_EQ(path.Append("/etc/passwd"), B_BAD_VALUE);
	EXPECT_EQ(path.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(path.Leaf(), nullptr);
	EXPECT_NE(path.Append("more"), B_OK); // an unset path stays unset

	BPath unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_NE(unset.Append("x"), B_OK);
	EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
}

TEST(PathTest, LeafAndParent)
{
	struct Case
	{
		const char* path;
		const char* leaf;
		const char* parent; // NULL: the root has none
	};
	const Case cases[] = {
	    {"/usr/bin/Runboard", "Runboard", "/usr/bin"},
	    {"/usr/bin/", "bin", "/usr"},
	    {"/usr", "usr", "/"},
	    {"/", "", nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		BPath path(c.path);
		EXPECT_STREQ(path.Leaf(), c.leaf);
		BPath parent;
		if (c.parent == nullptr) {
			EXPECT_EQ(path.GetParent(&parent), B_ENTRY_NOT_FOUND);
		} else {
			ASSERT_EQ(path.GetParent(&parent), B_OK);
			EXPECT_STREQ(parent.Path(), c.parent);
		}
	}
	BPath self("/a/b/c");
	ASSERT_EQ(self.GetParent(&self), B_OK);
	EXPECT_STREQ(self.Path(), "/a/b");
}

TEST(PathTest, RelativePathsStartInTheCurrentFolder)
{
	CTemporaryFolder folder;
	char previous[4096];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	ASSERT_EQ(chdir(folder.Path().c_str()), 0);
	BPath path("doc", "index.html");
	ASSERT_EQ(chdir(previous), 0);
	EXPECT_EQ(path, (folder / "doc/index.html").c_str());

	// Setting a path from its own text works.
	path.SetTo(path.Path(), "more");
	EXPECT_EQ(path, (folder / "doc/index.html/more").c_str());
}

TEST(PathTest, NormalisingResolvesDotsAndLinks)
{
	CTemporaryFolder folder;
	ASSERT_EQ(mkdir((folder / "real").c_str(), 0755), 0);
	ASSERT_EQ(symlink((folder / "real").c_str(), (folder / "link").c_str()), 0);
	char resolvedFolder[4096];
	ASSERT_NE(realpath(folder.Path().c_str(), resolvedFolder), nullptr);
	std::string real = std::string(resolvedFolder) + "/real";

	EXPECT_EQ(BPath((folder / "link/../real/./").c_str(), nullptr, true), real.c_str());
	// The leaf may be missing; its folder must exist.
	EXPECT_EQ(BPath((folder / "link").c_str(), "new", true), (real + "/new").c_str());
	EXPECT_EQ(BPath((folder / "missing/new").c_str(), nullptr, true).InitCheck(),
	          B_ENTRY_NOT_FOUND);
	BPath appended(folder.Path().c_str());
	EXPECT_EQ(appended.Append("link", true), B_OK);
	EXPECT_EQ(appended, real.c_str());
}
