// SPDX-License-Identifier: GPL-2.0-or-later

#include <Entry.h>
#include <Path.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

TEST(EntryTest, LinksAreNotFollowedUnlessAsked)
{
	CTemporaryFolder folder;
	std::ofstream(folder / "target") << "x";
	ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);
	ASSERT_EQ(symlink((folder / "nowhere").c_str(), (folder / "dangling").c_str()), 0);

	BEntry link((folder / "link").c_str());
	ASSERT_EQ(link.InitCheck(), B_OK);
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_FALSE(link.IsFile());
	BPath path;
	ASSERT_EQ(link.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Leaf(), "link");

	BEntry followed((folder / "link").c_str(), true);
	EXPECT_TRUE(followed.IsFile());
	ASSERT_EQ(followed.GetPath(&path), B_OK);
	EXPECT_STREQ(path.Leaf(), "target");

	BEntry dangling((folder / "dangling").c_str());
	EXPECT_TRUE(dangling.Exists());
	EXPECT_FALSE(BEntry((folder / "missing").c_str()).Exists());
}

TEST(EntryTest, RefsCarryThePath)
{
	CTemporaryFolder folder;
	std::ofstream(folder / "Runboard") << "x";
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((folder / "Runboard").c_str(), &ref), B_OK);
	EXPECT_STREQ(ref.name, "Runboard");

	entry_ref copy = ref;
	ref.set_path("/other/name");
	EXPECT_STREQ(copy.name, "Runboard");
	EXPECT_EQ(copy.path(), folder / "Runboard");
	EXPECT_NE(copy, ref);

	BEntry entry(&copy);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.IsFile());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "Runboard");

	BEntry parent;
	ASSERT_EQ(entry.GetParent(&parent), B_OK);
	EXPECT_TRUE(parent.IsDirectory());
	BPath parentPath(&parent);
	EXPECT_EQ(parentPath, folder.Path().c_str());

	entry_ref unset;
	EXPECT_EQ(unset.path(), nullptr);
	EXPECT_EQ(BEntry(&unset).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BEntry().GetRef(&unset), B_NO_INIT);
}
