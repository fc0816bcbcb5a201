// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes into BMessage::Unflatten: it must fail cleanly or give a message that flattens back
// to exactly the bytes it was read from, and whose every item can be read.
#include <Message.h>

#include <MemoryIO.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
	if (!condition)
		std::abort();
}

void read_every_item(const BMessage& message, bool nested)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		check(count > 0);
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			check(message.FindData(name, type, j, &data, &size) == B_OK);
			const char* text;
			if (type == B_STRING_TYPE && message.FindString(name, j, &text) == B_OK)
				check(strlen(text) < size_t(size));
			BMessage inner;
			if (type == B_MESSAGE_TYPE && !nested && message.FindMessage(name, j, &inner) == B_OK)
				read_every_item(inner, true);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	BMessage message;
	status_t status = message.Unflatten(bytes, ssize_t(size));
	BMemoryIO stream(data, size);
	BMessage fromStream;
	check((fromStream.Unflatten(&stream) == B_OK) == (status == B_OK));
	if (status != B_OK)
		return 0;

	read_every_item(message, false);
	std::vector<char> again(message.FlattenedSize());
	check(again.size() <= size);
	check(message.Flatten(again.data(), ssize_t(again.size())) == B_OK);
	check(memcmp(again.data(), bytes, again.size()) == 0);
	return 0;
}
