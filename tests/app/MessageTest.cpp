// SPDX-License-Identifier: GPL-2.0-or-later

#include <Message.h>

#include <File.h>
#include <MallocIO.h>
#include <MemoryIO.h>
#include <String.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A message with a field of every kind, several items in some.
BMessage sample_message()
{
	BMessage message('TEST');
	message.AddInt8("int8", -8);
	message.AddInt8("int8", 127);
	message.AddInt16("int16", -1600);
	message.AddInt32("int32", 0x12345678);
	message.AddInt64("int64", -0x123456789abcLL);
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddFloat("float", 1.5f);
	message.AddDouble("double", -2.25);
	message.AddString("string", "serial1");
	message.AddString("string", BString(""));
	message.AddPointer("pointer", &message);
	uint8 raw[] = {0, 1, 2, 0xff};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw));
	BMessage inner('INNR');
	inner.AddString("name", "inside");
	message.AddMessage("message", &inner);
	return message;
}

void expect_sample(const BMessage& message)
{
	EXPECT_EQ(message.what, uint32('TEST'));
	int8 int8Value;
	ASSERT_EQ(message.FindInt8("int8", &int8Value), B_OK);
	EXPECT_EQ(int8Value, -8);
	ASSERT_EQ(message.FindInt8("int8", 1, &int8Value), B_OK);
	EXPECT_EQ(int8Value, 127);
	int16 int16Value;
	ASSERT_EQ(message.FindInt16("int16", &int16Value), B_OK);
	EXPECT_EQ(int16Value, -1600);
	int32 int32Value;
	ASSERT_EQ(message.FindInt32("int32", &int32Value), B_OK);
	EXPECT_EQ(int32Value, 0x12345678);
	int64 int64Value;
	ASSERT_EQ(message.FindInt64("int64", &int64Value), B_OK);
	EXPECT_EQ(int64Value, -0x123456789abcLL);
	bool boolValue;
	ASSERT_EQ(message.FindBool("bool", &boolValue), B_OK);
	EXPECT_TRUE(boolValue);
	ASSERT_EQ(message.FindBool("bool", 1, &boolValue), B_OK);
	EXPECT_FALSE(boolValue);
	float floatValue;
	ASSERT_EQ(message.FindFloat("float", &floatValue), B_OK);
	EXPECT_EQ(floatValue, 1.5f);
	double doubleValue;
	ASSERT_EQ(message.FindDouble("double", &doubleValue), B_OK);
	EXPECT_EQ(doubleValue, -2.25);
	const char* text;
	ASSERT_EQ(message.FindString("string", &text), B_OK);
	EXPECT_STREQ(text, "serial1");
	BString string("not empty");
	ASSERT_EQ(message.FindString("string", 1, &string), B_OK);
	EXPECT_EQ(string, "");
	void* pointer;
	ASSERT_EQ(message.FindPointer("pointer", &pointer), B_OK);
	EXPECT_NE(pointer, nullptr);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, 4);
	EXPECT_EQ(memcmp(data, "\x00\x01\x02\xff", 4), 0);
	BMessage inner;
	ASSERT_EQ(message.FindMessage("message", &inner), B_OK);
	EXPECT_EQ(inner.what, uint32('INNR'));
	ASSERT_EQ(inner.FindString("name", &text), B_OK);
	EXPECT_STREQ(text, "inside");
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 11);
}

std::vector<char> flatten(const BMessage& message)
{
	std::vector<char> flat(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	return flat;
}

void put32(std::vector<char>& flat, size_t offset, uint32 value)
{
	memcpy(flat.data() + offset, &value, sizeof(value));
}

} // namespace

TEST(MessageTest, FlattenAndUnflattenKeepEveryFieldType)
{
	BMessage original = sample_message();
	expect_sample(original);

	std::vector<char> flat = flatten(original);
	BMessage fromBuffer;
	ASSERT_EQ(fromBuffer.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	expect_sample(fromBuffer);
	BMessage fromUnsized;
	ASSERT_EQ(fromUnsized.Unflatten(flat.data()), B_OK);
	expect_sample(fromUnsized);

	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(original.Flatten(&stream, &written), B_OK);
	EXPECT_EQ(written, original.FlattenedSize());
	stream.Seek(0, SEEK_SET);
	BMessage fromStream;
	ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);
	expect_sample(fromStream);
	EXPECT_EQ(flatten(fromStream), flat);
}

TEST(MessageTest, CopiesAreIndependent)
{
	BMessage original = sample_message();
	BMessage copy(original);
	BMessage assigned;
	assigned = original;
	original.ReplaceInt32("int32", 1);
	original.RemoveName("string");
	expect_sample(copy);
	expect_sample(assigned);
}

TEST(MessageTest, FindReportsMissingNamesWrongTypesAndIndexes)
{
	BMessage message;
	message.AddData("Info", B_RAW_TYPE, "x", 1);
	message.AddInt8("byte", 27);
	const void* data;
	ssize_t size;
	int8 byte;
	const char* text;
	struct
	{
		const char* what;
		status_t status;
		status_t expected;
	} cases[] = {
	    {"data of another type", message.FindData("Info", B_STRING_TYPE, &data, &size), B_BAD_TYPE},
	    {"any type", message.FindData("Info", B_ANY_TYPE, &data, &size), B_OK},
	    {"missing name", message.FindData("none", B_RAW_TYPE, &data, &size), B_NAME_NOT_FOUND},
	    {"index past the end", message.FindInt8("byte", 1, &byte), B_BAD_INDEX},
	    {"negative index", message.FindInt8("byte", -1, &byte), B_BAD_INDEX},
	    {"int8 read as string", message.FindString("byte", &text), B_BAD_TYPE},
	    {"NULL name", message.FindInt8(NULL, &byte), B_BAD_VALUE},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.status, c.expected) << c.what;
}

TEST(MessageTest, AddRefusesMismatchedTypesAndSizes)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("value", 1), B_OK);
	EXPECT_EQ(message.AddInt8("value", 1), B_BAD_TYPE);
	EXPECT_EQ(message.AddData("value", B_INT32_TYPE, "abc", 3), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("text", (const char*)NULL), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32(std::string(B_FIELD_NAME_LENGTH + 1, 'n').c_str(), 1), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceInt32("value", 1, 5), B_BAD_INDEX);
	ASSERT_EQ(message.ReplaceInt32("value", 7), B_OK);
	int32 value;
	ASSERT_EQ(message.FindInt32("value", &value), B_OK);
	EXPECT_EQ(value, 7);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
}

// A string item that arrived without its terminating NUL is no C string to hand out, while the
// raw bytes stay readable through FindData.
TEST(MessageTest, FindStringRefusesAnItemWithoutTerminatingNul)
{
	BMessage message;
	ASSERT_EQ(message.AddData("Info", B_STRING_TYPE, "abc", 3), B_OK);
	const char* text = nullptr;
	EXPECT_EQ(message.FindString("Info", &text), B_BAD_DATA);
	EXPECT_EQ(text, nullptr);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("Info", B_STRING_TYPE, &data, &size), B_OK);
	EXPECT_EQ(size, 3);
}

TEST(MessageTest, RemoveDataDropsTheFieldWithItsLastItem)
{
	BMessage message;
	message.AddInt32("n", 1);
	message.AddInt32("n", 2);
	ASSERT_EQ(message.RemoveData("n", 0), B_OK);
	int32 value;
	ASSERT_EQ(message.FindInt32("n", &value), B_OK);
	EXPECT_EQ(value, 2);
	ASSERT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.RemoveName("n"), B_NAME_NOT_FOUND);
}

// Settings are rewritten without truncating the file, so a shorter message can be followed by
// the old tail: only the bytes the header claims are read.
TEST(MessageTest, UnflattenReadsOnlyTheFirstMessage)
{
	BMessage message('SHRT');
	message.AddString("serialDevice", "serial1");
	std::vector<char> flat = flatten(message);
	std::vector<char> withTail = flat;
	withTail.insert(withTail.end(), 40, 'x');

	BMessage fromBuffer;
	ASSERT_EQ(fromBuffer.Unflatten(withTail.data(), ssize_t(withTail.size())), B_OK);
	EXPECT_EQ(fromBuffer.what, uint32('SHRT'));
	BMemoryIO stream(withTail.data(), withTail.size());
	BMessage fromStream;
	ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);
	EXPECT_EQ(stream.Position(), off_t(flat.size()));
	EXPECT_TRUE(fromStream.HasString("serialDevice"));
}

// The settings file's life: written whole, rewritten shorter without truncation, read back.
TEST(MessageTest, FileRewrittenWithoutTruncationGivesTheNewMessage)
{
	CTemporaryFolder folder;
	const std::string path = folder / "settings";
	BMessage longer;
	longer.AddString("serialDevice", "/dev/serial/by-id/a-rather-long-device-name");
	BMessage shorter;
	shorter.AddString("serialDevice", "serial1");
	for (const BMessage* message : {&longer, &shorter}) {
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(message->Flatten(&file), B_OK);
	}
	BFile file(path.c_str(), B_READ_ONLY);
	off_t size;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, longer.FlattenedSize());
	BMessage read;
	ASSERT_EQ(read.Unflatten(&file), B_OK);
	const char* device;
	ASSERT_EQ(read.FindString("serialDevice", &device), B_OK);
	EXPECT_STREQ(device, "serial1");
}

TEST(MessageTest, UnflattenRejectsEveryTruncation)
{
	std::vector<char> flat = flatten(sample_message());
	for (size_t length = 0; length < flat.size(); length++) {
		// A copy of exactly that length, so that ASan sees any read past it.
		std::vector<char> cut(flat.begin(), flat.begin() + length);
		BMessage message('KEEP');
		message.AddInt32("old", 1);
		EXPECT_NE(message.Unflatten(cut.data(), ssize_t(cut.size())), B_OK) << length;
		EXPECT_EQ(message.what, uint32('KEEP'));
		EXPECT_TRUE(message.HasInt32("old"));
		BMemoryIO stream(cut.data(), cut.size());
		EXPECT_NE(message.Unflatten(&stream), B_OK) << length;
	}
}

// Offsets in a flattened message with one int32 field "n" (value 5): header 0-19 (magic,
// version, total size, what, field count), field type 20, item count 24, name length 28,
// name 32, item size 33, item 37-40.
TEST(MessageTest, UnflattenRejectsMalformedContent)
{
	BMessage valid('MALF');
	valid.AddInt32("n", 5);
	const std::vector<char> flat = flatten(valid);
	ASSERT_EQ(flat.size(), 41u);

	struct
	{
		const char* what;
		size_t offset;
		uint32 value;
		status_t expected;
	} cases[] = {
	    {"magic", 0, 'XXXX', B_NOT_A_MESSAGE},
	    {"version", 4, 2, B_NOT_A_MESSAGE},
	    {"total size beyond the buffer", 8, 42, B_BAD_DATA},
	    {"total size inside the header", 8, 12, B_BAD_DATA},
	    {"total size short of the fields", 8, 40, B_BAD_DATA},
	    {"huge field count", 16, 0xffffffff, B_BAD_DATA},
	    {"field count beyond the fields", 16, 2, B_BAD_DATA},
	    {"no fields but bytes left", 16, 0, B_BAD_DATA},
	    {"int32 with another size", 20, B_INT8_TYPE, B_BAD_DATA},
	    {"zero items", 24, 0, B_BAD_DATA},
	    {"huge item count", 24, 0x40000000, B_BAD_DATA},
	    {"empty name", 28, 0, B_BAD_DATA},
	    {"huge name length", 28, 0xfffffff0, B_BAD_DATA},
	    {"item size beyond the buffer", 33, 0x7ffffff0, B_BAD_DATA},
	};
	for (const auto& c : cases) {
		std::vector<char> bad = flat;
		put32(bad, c.offset, c.value);
		BMessage message;
		EXPECT_EQ(message.Unflatten(bad.data(), ssize_t(bad.size())), c.expected) << c.what;
		EXPECT_TRUE(message.IsEmpty()) << c.what;
	}

	std::vector<char> nulInName = flat;
	nulInName[32] = '\0';
	BMessage message;
	EXPECT_EQ(message.Unflatten(nulInName.data(), ssize_t(nulInName.size())), B_BAD_DATA);

	BMessage twice;
	twice.AddInt32("n", 1);
	twice.AddInt32("m", 2);
	std::vector<char> duplicate = flatten(twice);
	duplicate[duplicate.size() - 9] = 'n'; // the second field's name
	EXPECT_EQ(message.Unflatten(duplicate.data(), ssize_t(duplicate.size())), B_BAD_DATA);
}

TEST(MessageTest, UnflattenKeepsManyFieldsInOrderAndFindsADuplicateAmongThem)
{
	constexpr int kFields = 3000;
	BMessage many('MANY');
	char name[8];
	for (int i = 0; i < kFields; i++) {
		std::snprintf(name, sizeof(name), "f%04d", i);
		ASSERT_EQ(many.AddInt8(name, int8(i)), B_OK);
	}
	std::vector<char> flat = flatten(many);
	BMessage read;
	ASSERT_EQ(read.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	ASSERT_EQ(read.CountNames(B_ANY_TYPE), kFields);
	for (int i = 0; i < kFields; i += 499) {
		const char* found = nullptr;
		ASSERT_EQ(read.GetInfo(B_INT8_TYPE, i, &found, nullptr, nullptr), B_OK);
		std::snprintf(name, sizeof(name), "f%04d", i);
		EXPECT_STREQ(found, name);
		int8 value = 0;
		EXPECT_EQ(read.FindInt8(name, &value), B_OK);
		EXPECT_EQ(value, int8(i));
	}

	// The last field's name (5 bytes, then its item size and its one byte) made the first's.
	std::memcpy(flat.data() + flat.size() - 10, "f0000", 5);
	BMessage kept('KEEP');
	EXPECT_EQ(kept.Unflatten(flat.data(), ssize_t(flat.size())), B_BAD_DATA);
	EXPECT_EQ(kept.what, uint32('KEEP'));
	EXPECT_TRUE(kept.IsEmpty());
}

// A stream may claim any size in its header; nothing that large is read or allocated.
TEST(MessageTest, UnflattenFromStreamRefusesAbsurdSizes)
{
	std::vector<char> flat = flatten(BMessage('BIG '));
	put32(flat, 8, 0x7fffffff);
	BMemoryIO stream(flat.data(), flat.size());
	BMessage message;
	EXPECT_EQ(message.Unflatten(&stream), B_BAD_DATA);
}

TEST(MessageTest, UnflattenSurvivesRandomBytes)
{
	std::mt19937 random(20261222);
	const std::vector<char> flat = flatten(sample_message());
	for (int round = 0; round < 4000; round++) {
		std::vector<char> bytes = flat;
		if (round % 4 == 0) {
			bytes.resize(random() % 200);
			for (char& b : bytes)
				b = char(random());
		} else {
			for (int flips = 1 + round % 8; flips > 0; flips--)
				bytes[random() % bytes.size()] = char(random());
		}
		BMessage message;
		if (message.Unflatten(bytes.data(), ssize_t(bytes.size())) == B_OK) {
			// Whatever was accepted is a message that flattens again.
			std::vector<char> again(message.FlattenedSize());
			EXPECT_EQ(message.Flatten(again.data(), ssize_t(again.size())), B_OK);
		}
	}
}

TEST(MessageTest, GetInfoWalksFieldsInOrder)
{
	BMessage message = sample_message();
	const char* name;
	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "int8");
	EXPECT_EQ(type, type_code(B_INT8_TYPE));
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_STRING_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "string");
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 1, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
	ASSERT_EQ(message.GetInfo("bool", &type, &count), B_OK);
	EXPECT_EQ(type, type_code(B_BOOL_TYPE));
	EXPECT_EQ(count, 2);
}
