// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds the front end's mailbox the answers a misbehaving player could send: any code, any
// field names, types and sizes. The mailbox must store a record only from an "Info" string of
// at least 116 bytes, and never read outside what it was given.

#include <addon/frontend/KvAFE_Receiver.h>

#include <player/sdk/FrontEndProtocol.h>

#include <Message.h>
#include <TypeConstants.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Pulls bytes off the input; past its end everything reads as zero.
class CInput
{
public:
	CInput(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

	bool Empty() const { return fOffset >= fSize; }

	uint8 Byte() { return fOffset < fSize ? fData[fOffset++] : 0; }

	uint32 Word()
	{
		uint32 value = 0;
		for (int i = 0; i < 4; i++)
			value = value << 8 | Byte();
		return value;
	}

	std::vector<uint8> Bytes(size_t count)
	{
		count = std::min(count, fSize - std::min(fOffset, fSize));
		std::vector<uint8> bytes(fData + fOffset, fData + fOffset + count);
		fOffset += count;
		return bytes;
	}

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fOffset = 0;
};

const uint32 kCodes[] = {MSG_FRONTEND_INFO, MSG_FRONTEND_REGISTER};
const char* const kNames[] = {FRONTEND_INFO_FIELD, FRONTEND_MESSENGER_FIELD, "", "Inf"};
const type_code kTypes[] = {B_STRING_TYPE, B_MESSENGER_TYPE, B_RAW_TYPE, B_INT32_TYPE};

uint32 pick_code(CInput& input)
{
	uint8 choice = input.Byte();
	return choice < 2 * std::size(kCodes) ? kCodes[choice % std::size(kCodes)] : input.Word();
}

std::string pick_name(CInput& input)
{
	uint8 choice = input.Byte();
	if (choice < 4 * std::size(kNames))
		return kNames[choice % std::size(kNames)];
	std::vector<uint8> bytes = input.Bytes(choice % 16);
	return std::string(bytes.begin(), bytes.end()).c_str(); // a name ends at its first NUL
}

type_code pick_type(CInput& input)
{
	uint8 choice = input.Byte();
	return choice < 4 * std::size(kTypes) ? kTypes[choice % std::size(kTypes)] : input.Word();
}

[[noreturn]] void fail(const char* what)
{
	std::fprintf(stderr, "frontend_receiver: %s\n", what);
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// One mailbox for the whole run, never run as a loop: its handler is called directly.
	static KvAFE_Receiver* receiver = new KvAFE_Receiver;

	CInput input(data, size);
	while (!input.Empty()) {
		BMessage message(pick_code(input));
		int fields = input.Byte() % 4;
		for (int i = 0; i < fields; i++) {
			std::string name = pick_name(input);
			type_code type = pick_type(input);
			size_t length = input.Byte();
			length = length << 8 | input.Byte();
			std::vector<uint8> bytes = input.Bytes(length);
			message.AddData(name.c_str(), type, bytes.data(), bytes.size());
		}

		const void* info = nullptr;
		ssize_t infoSize = 0;
		bool record =
		    message.what == MSG_FRONTEND_INFO &&
		    message.FindData(FRONTEND_INFO_FIELD, B_STRING_TYPE, &info, &infoSize) == B_OK &&
		    infoSize >= static_cast<ssize_t>(sizeof(FrontEndInfo));
		receiver->fNewInfo = false;

		receiver->MessageReceived(&message);

		if (receiver->fNewInfo != record)
			fail("a record was stored from anything but a whole \"Info\" string");
		if (record && std::memcmp(&receiver->fLatestInfo, info, sizeof(FrontEndInfo)) != 0)
			fail("the stored record differs from the first 116 bytes sent");
	}
	return 0;
}
