// SPDX-License-Identifier: GPL-2.0-or-later

#include <String.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

TEST(StringTest, UnsetAndNullStringsAreEmpty)
{
	BString unset;
	BString fromNull(nullptr);
	EXPECT_STREQ(unset.String(), "");
	EXPECT_STREQ(fromNull.String(), "");
	EXPECT_EQ(unset.Length(), 0);
	EXPECT_TRUE(fromNull.IsEmpty());
	EXPECT_TRUE(unset == "");
	EXPECT_TRUE(unset == nullptr);
	fromNull.SetTo("x");
	fromNull.SetTo(nullptr);
	EXPECT_STREQ(fromNull.String(), "");
	EXPECT_STREQ(BString("abcdef", 3).String(), "abc");
	EXPECT_STREQ(BString("ab", 10).String(), "ab");
}

TEST(StringTest, BuildsFromPiecesWithAppendOperators)
{
	BString text("file://");
	text << "/home/user" << BString("/doc") << '/' << int32(-12) << uint32(7) << int64(1) << 'x';
	text += "y";
	text += BString("z");
	EXPECT_STREQ(text.String(), "file:///home/user/doc/-1271xyz");
	EXPECT_EQ(text.Length(), int32(std::strlen(text.String())));
	EXPECT_STREQ((BString("a") + "b" + BString("c")).String(), "abc");
	text << static_cast<const char*>(nullptr);
	EXPECT_STREQ(text.String(), "file:///home/user/doc/-1271xyz");
}

TEST(StringTest, ComparesByBytes)
{
	BString serial1("serial1");
	EXPECT_TRUE(serial1 == "serial1");
	EXPECT_TRUE("serial1" == serial1);
	EXPECT_TRUE(serial1 != "serial2");
	EXPECT_TRUE(serial1 == BString("serial1"));
	EXPECT_TRUE(serial1 < BString("serial2"));
	EXPECT_TRUE(serial1 < "serial10");
	EXPECT_FALSE(serial1 == "Serial1");
	EXPECT_EQ(serial1.ICompare("SERIAL1"), 0);
	EXPECT_TRUE(BString("\xC3\xA9") > BString("z")); // bytes compare unsigned, as strcmp
}

TEST(StringTest, FindsAndEdits)
{
	BString path("/a/doc/b/doc");
	EXPECT_EQ(path.FindFirst("doc"), 3);
	EXPECT_EQ(path.FindFirst("doc", 4), 9);
	EXPECT_EQ(path.FindFirst('/'), 0);
	EXPECT_EQ(path.FindLast('/'), 8);
	EXPECT_EQ(path.FindLast("doc"), 9);
	EXPECT_EQ(path.FindFirst("nothing"), B_ERROR);
	EXPECT_EQ(path.FindFirst("doc", 100), B_ERROR);

	BString copy;
	path.CopyInto(copy, 3, 3);
	EXPECT_STREQ(copy.String(), "doc");

	path.ReplaceAll("doc", "docs");
	EXPECT_STREQ(path.String(), "/a/docs/b/docs");
	path.ReplaceFirst("/a", "");
	EXPECT_STREQ(path.String(), "/docs/b/docs");
	path.ReplaceAll('/', '_');
	EXPECT_STREQ(path.String(), "_docs_b_docs");
	path.Remove(0, 1).Truncate(4);
	EXPECT_STREQ(path.String(), "docs");
	path.Truncate(10);
	EXPECT_STREQ(path.String(), "docs");
	path.Prepend("my ").Insert("-", 2).ToUpper();
	EXPECT_STREQ(path.String(), "MY- DOCS");
	EXPECT_EQ(BString("\xC3\xA9t\xC3\xA9").CountChars(), 3);
	EXPECT_EQ(path[1], 'Y');
	EXPECT_EQ(path[100], '\0');
}

TEST(StringTest, LockedBufferCanBeFilledByCFunctions)
{
	BString name("old");
	char* buffer = name.LockBuffer(31);
	std::snprintf(buffer, 32, "ttyUSB%d", 3);
	name.UnlockBuffer();
	EXPECT_STREQ(name.String(), "ttyUSB3");
	EXPECT_EQ(name.Length(), 7);

	buffer = name.LockBuffer(10);
	std::memcpy(buffer, "abcdef", 6);
	name.UnlockBuffer(4);
	EXPECT_STREQ(name.String(), "abcd");
}
