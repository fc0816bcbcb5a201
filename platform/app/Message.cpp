// SPDX-License-Identifier: GPL-2.0-or-later

#include <Message.h>

#include <AppDefs.h>
#include <DataIO.h>
#include <String.h>

#include "private/MessagePort.h"
#include "private/TokenRegistry.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>

// Item bytes are kept as the host lays them out and flattened as they are, which is the
// little-endian format only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "flattened messages are little-endian");

struct BMessage::Field
{
	std::string name;
	type_code type;
	std::vector<std::vector<uint8>> items;
};

namespace {

// Flattened layout: header, then per field the type code, item count, name length, the name
// (without NUL), and per item its size and bytes. All numbers are 32-bit little-endian.
constexpr uint32 kFlatMagic = 'FMBG'; // the file's first bytes read "GBMF"
constexpr uint32 kFlatVersion = 1;
constexpr size_t kHeaderSize = 5 * sizeof(uint32); // magic, version, total size, what, fields
constexpr size_t kMinFieldSize = 3 * sizeof(uint32) + 1 + sizeof(uint32);
// A flattened message read from a stream may not claim more than this.
constexpr size_t kMaxStreamMessageSize = 16 * 1024 * 1024;

// The item size of the types that have one; 0 for types of any size.
size_t fixed_size(type_code type)
{
	switch (type) {
	case B_BOOL_TYPE:
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
		return 1;
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	case B_RGB_COLOR_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_POINT_TYPE:
		return 8;
	case B_POINTER_TYPE:
		return sizeof(void*);
	case B_MESSENGER_TYPE:
		return 3 * sizeof(int32);
	case B_RECT_TYPE:
		return 16;
	default:
		return 0;
	}
}

bool valid_name(const char* name)
{
	return name != nullptr && name[0] != '\0' && strlen(name) <= B_FIELD_NAME_LENGTH;
}

void put_uint32(std::vector<uint8>& out, uint32 value)
{
	uint8 bytes[sizeof(value)];
	memcpy(bytes, &value, sizeof(value));
	out.insert(out.end(), bytes, bytes + sizeof(value));
}

// Reads a flattened message without ever looking past its end.
class CFlatReader
{
public:
	CFlatReader(const uint8* data, size_t size) : fData(data), fSize(size) {}

	size_t Remaining() const { return fSize - fOffset; }
	size_t Offset() const { return fOffset; }

	bool ReadUInt32(uint32* value)
	{
		if (Remaining() < sizeof(*value))
			return false;
		memcpy(value, fData + fOffset, sizeof(*value));
		fOffset += sizeof(*value);
		return true;
	}

	bool ReadBytes(size_t size, const uint8** bytes)
	{
		if (Remaining() < size)
			return false;
		*bytes = fData + fOffset;
		fOffset += size;
		return true;
	}

private:
	const uint8* fData;
	size_t fSize;
	size_t fOffset = 0;
};

// Checks the header; B_OK with the total size it declares.
status_t read_header(const uint8* data, size_t size, uint32* totalSize)
{
	CFlatReader reader(data, size);
	uint32 magic, version;
	if (!reader.ReadUInt32(&magic) || !reader.ReadUInt32(&version) || magic != kFlatMagic ||
	    version != kFlatVersion)
		return B_NOT_A_MESSAGE;
	if (!reader.ReadUInt32(totalSize) || *totalSize < kHeaderSize)
		return B_BAD_DATA;
	return B_OK;
}

} // namespace

// #pragma mark - Construction

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 command) : what(command) {}

BMessage::BMessage(const BMessage& other) : what(other.what), fFields(other.fFields) {}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		what = other.what;
		fFields = other.fFields;
	}
	return *this;
}

BMessage::~BMessage()
{
	if (IsSourceWaiting()) {
		BMessage noReply(B_NO_REPLY);
		SendReply(&noReply, BMessenger(), 0);
	}
}

// #pragma mark - Fields

const BMessage::Field* BMessage::FindField(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

BMessage::Field* BMessage::FindField(const char* name)
{
	return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name));
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return name == nullptr ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = int32(field->items.size());
	return B_OK;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (index-- > 0)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = int32(field.items.size());
		return B_OK;
	}
	return typeRequested == B_ANY_TYPE || CountNames(typeRequested) > 0 ? B_BAD_INDEX : B_BAD_TYPE;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

status_t BMessage::MakeEmpty()
{
	fFields.clear();
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return name == nullptr ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	fFields.erase(fFields.begin() + (field - fFields.data()));
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	Field* field = FindField(name);
	if (field == nullptr)
		return name == nullptr ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	field->items.erase(field->items.begin() + index);
	if (field->items.empty())
		return RemoveName(name);
	return B_OK;
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	if (!valid_name(name) || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	size_t fixed = fixed_size(type);
	if (fixed != 0 && size_t(numBytes) != fixed)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field != nullptr && field->type != type)
		return B_BAD_TYPE;
	if (field == nullptr) {
		fFields.push_back(Field{name, type, {}});
		field = &fFields.back();
	}
	const uint8* bytes = static_cast<const uint8*>(data);
	field->items.emplace_back(bytes, bytes + numBytes);
	return B_OK;
}

status_t BMessage::FindItem(const char* name, type_code type, int32 index,
                            const std::vector<uint8>** item) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return name == nullptr ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || size_t(index) >= field->items.size())
		return B_BAD_INDEX;
	*item = &field->items[index];
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
	const std::vector<uint8>* item;
	status_t status = FindItem(name, type, index, &item);
	if (status != B_OK)
		return status;
	if (data != nullptr)
		*data = item->data();
	if (numBytes != nullptr)
		*numBytes = ssize_t(item->size());
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
	if (numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	size_t fixed = fixed_size(type);
	if (fixed != 0 && size_t(numBytes) != fixed)
		return B_BAD_VALUE;
	const std::vector<uint8>* item;
	status_t status = FindItem(name, type, index, &item);
	if (status != B_OK)
		return status;
	const uint8* bytes = static_cast<const uint8*>(data);
	const_cast<std::vector<uint8>*>(item)->assign(bytes, bytes + numBytes);
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const std::vector<uint8>* item;
	return FindItem(name, type, index, &item) == B_OK;
}

// #pragma mark - Typed fields

template <typename T>
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, T* value) const
{
	const std::vector<uint8>* item;
	status_t status = FindItem(name, type, index, &item);
	if (status == B_OK && value != nullptr)
		memcpy(value, item->data(), sizeof(T));
	return status;
}

// Every fixed-size type has the same five accessors on top of AddData, FindData and
// ReplaceData; bool is stored as one byte, 0 or 1.
#define FIXED_TYPE_ACCESSORS(NAME, TYPE, CODE)                                                     \
	status_t BMessage::Add##NAME(const char* name, TYPE value)                                     \
	{                                                                                              \
		return AddData(name, CODE, &value, sizeof(value));                                         \
	}                                                                                              \
	status_t BMessage::Find##NAME(const char* name, TYPE* value) const                             \
	{                                                                                              \
		return FindFixed(name, CODE, 0, value);                                                    \
	}                                                                                              \
	status_t BMessage::Find##NAME(const char* name, int32 index, TYPE* value) const                \
	{                                                                                              \
		return FindFixed(name, CODE, index, value);                                                \
	}                                                                                              \
	status_t BMessage::Replace##NAME(const char* name, TYPE value)                                 \
	{                                                                                              \
		return ReplaceData(name, CODE, 0, &value, sizeof(value));                                  \
	}                                                                                              \
	status_t BMessage::Replace##NAME(const char* name, int32 index, TYPE value)                    \
	{                                                                                              \
		return ReplaceData(name, CODE, index, &value, sizeof(value));                              \
	}                                                                                              \
	bool BMessage::Has##NAME(const char* name, int32 index) const                                  \
	{                                                                                              \
		return HasData(name, CODE, index);                                                         \
	}

FIXED_TYPE_ACCESSORS(Int8, int8, B_INT8_TYPE)
FIXED_TYPE_ACCESSORS(Int16, int16, B_INT16_TYPE)
FIXED_TYPE_ACCESSORS(Int32, int32, B_INT32_TYPE)
FIXED_TYPE_ACCESSORS(Int64, int64, B_INT64_TYPE)
FIXED_TYPE_ACCESSORS(Float, float, B_FLOAT_TYPE)
FIXED_TYPE_ACCESSORS(Double, double, B_DOUBLE_TYPE)

#undef FIXED_TYPE_ACCESSORS

status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	uint8 byte;
	status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte);
	if (status == B_OK && value != nullptr)
		*value = byte != 0;
	return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceData(name, B_BOOL_TYPE, index, &byte, 1);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindFixed(name, B_POINTER_TYPE, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return FindFixed(name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, 0, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// Strings are stored with their terminating NUL.
status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const std::vector<uint8>* item;
	status_t status = FindItem(name, B_STRING_TYPE, index, &item);
	if (status != B_OK)
		return status;
	// Added with AddData, or read from a file: without its NUL it is no C string.
	if (item->empty() || item->back() != '\0')
		return B_BAD_DATA;
	if (string != nullptr)
		*string = reinterpret_cast<const char*>(item->data());
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK && string != nullptr)
		string->SetTo(text);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

// A messenger item holds its team, queue token and handler token.
status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	int32 tokens[3] = {messenger.fTeam, messenger.fPort, messenger.fHandler};
	return AddData(name, B_MESSENGER_TYPE, tokens, sizeof(tokens));
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	int32 tokens[3];
	status_t status = FindFixed(name, B_MESSENGER_TYPE, index, &tokens);
	if (status == B_OK && messenger != nullptr)
		*messenger = BMessenger(tokens[0], tokens[1], tokens[2]);
	return status;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	int32 tokens[3] = {messenger.fTeam, messenger.fPort, messenger.fHandler};
	return ReplaceData(name, B_MESSENGER_TYPE, index, tokens, sizeof(tokens));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

// A message item holds the message flattened.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat(message->FlattenedSize());
	status_t status = message->Flatten(flat.data(), ssize_t(flat.size()));
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, flat.data(), ssize_t(flat.size()));
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK || message == nullptr)
		return status;
	return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat(message->FlattenedSize());
	status_t status = message->Flatten(flat.data(), ssize_t(flat.size()));
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), ssize_t(flat.size()));
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// #pragma mark - Flattening

ssize_t BMessage::FlattenedSize() const
{
	size_t size = kHeaderSize;
	for (const Field& field : fFields) {
		size += 3 * sizeof(uint32) + field.name.size();
		for (const auto& item : field.items)
			size += sizeof(uint32) + item.size();
	}
	return ssize_t(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	ssize_t needed = FlattenedSize();
	if (buffer == nullptr || size < needed)
		return B_BAD_VALUE;
	if (uint64(needed) > UINT32_MAX)
		return B_NO_MEMORY;
	std::vector<uint8> out;
	out.reserve(needed);
	put_uint32(out, kFlatMagic);
	put_uint32(out, kFlatVersion);
	put_uint32(out, uint32(needed));
	put_uint32(out, what);
	put_uint32(out, uint32(fFields.size()));
	for (const Field& field : fFields) {
		put_uint32(out, field.type);
		put_uint32(out, uint32(field.items.size()));
		put_uint32(out, uint32(field.name.size()));
		out.insert(out.end(), field.name.begin(), field.name.end());
		for (const auto& item : field.items) {
			put_uint32(out, uint32(item.size()));
			out.insert(out.end(), item.begin(), item.end());
		}
	}
	memcpy(buffer, out.data(), out.size());
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat(FlattenedSize());
	status_t status = Flatten(flat.data(), ssize_t(flat.size()));
	if (status == B_OK)
		status = stream->WriteExactly(flat.data(), flat.size());
	if (status == B_OK && size != nullptr)
		*size = ssize_t(flat.size());
	return status;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	const uint8* data = reinterpret_cast<const uint8*>(buffer);
	uint32 totalSize;
	status_t status = read_header(data, size_t(size), &totalSize);
	if (status != B_OK)
		return status;
	if (totalSize > size_t(size))
		return B_BAD_DATA;

	// Only the bytes the header claims belong to the message; anything after them is not read.
	CFlatReader reader(data, totalSize);
	uint32 ignored, newWhat, fieldCount;
	reader.ReadUInt32(&ignored);
	reader.ReadUInt32(&ignored);
	reader.ReadUInt32(&ignored);
	if (!reader.ReadUInt32(&newWhat) || !reader.ReadUInt32(&fieldCount) ||
	    fieldCount > reader.Remaining() / kMinFieldSize)
		return B_BAD_DATA;

	std::vector<Field> fields;
	fields.reserve(fieldCount);
	// The names seen so far, as views into the buffer: a name may occur once. A set keeps the
	// check linear, so a file of many fields cannot stall whoever reads it.
	std::unordered_set<std::string_view> names;
	names.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		uint32 type, itemCount, nameLength;
		const uint8* name;
		if (!reader.ReadUInt32(&type) || !reader.ReadUInt32(&itemCount) ||
		    !reader.ReadUInt32(&nameLength) || nameLength == 0 ||
		    nameLength > B_FIELD_NAME_LENGTH || !reader.ReadBytes(nameLength, &name))
			return B_BAD_DATA;
		Field field{std::string(reinterpret_cast<const char*>(name), nameLength), type, {}};
		if (field.name.find('\0') != std::string::npos || itemCount == 0 ||
		    itemCount > reader.Remaining() / sizeof(uint32))
			return B_BAD_DATA;
		if (!names.emplace(reinterpret_cast<const char*>(name), nameLength).second)
			return B_BAD_DATA;
		size_t fixed = fixed_size(type);
		field.items.reserve(itemCount);
		for (uint32 j = 0; j < itemCount; j++) {
			uint32 itemSize;
			const uint8* item;
			if (!reader.ReadUInt32(&itemSize) || (fixed != 0 && itemSize != fixed) ||
			    !reader.ReadBytes(itemSize, &item))
				return B_BAD_DATA;
			field.items.emplace_back(item, item + itemSize);
		}
		fields.push_back(std::move(field));
	}
	if (reader.Remaining() != 0)
		return B_BAD_DATA;

	what = newWhat;
	fFields = std::move(fields);
	return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	uint32 totalSize;
	status_t status =
	    read_header(reinterpret_cast<const uint8*>(flatBuffer), kHeaderSize, &totalSize);
	if (status != B_OK)
		return status;
	return Unflatten(flatBuffer, ssize_t(totalSize));
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> flat(kHeaderSize);
	status_t status = stream->ReadExactly(flat.data(), flat.size());
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_NOT_A_MESSAGE : status;
	uint32 totalSize;
	status = read_header(reinterpret_cast<const uint8*>(flat.data()), flat.size(), &totalSize);
	if (status != B_OK)
		return status;
	if (totalSize > kMaxStreamMessageSize)
		return B_BAD_DATA;
	flat.resize(totalSize);
	status = stream->ReadExactly(flat.data() + kHeaderSize, totalSize - kHeaderSize);
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_BAD_DATA : status;
	return Unflatten(flat.data(), ssize_t(flat.size()));
}

// #pragma mark - Delivery and replies

bool BMessage::WasDelivered() const
{
	return fDelivery.delivered;
}

bool BMessage::IsSourceWaiting() const
{
	return fDelivery.sourceWaiting && !fDelivery.replied;
}

bool BMessage::IsSourceRemote() const
{
	return false;
}

bool BMessage::IsReply() const
{
	return fDelivery.isReply;
}

bool BMessage::WasDropped() const
{
	return false;
}

BMessenger BMessage::ReturnAddress() const
{
	return fDelivery.replyTo;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	return SendReply(reply, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	if (fDelivery.replyTo.fPort == BPrivate::kNoToken)
		return B_BAD_REPLY;
	if (fDelivery.replied)
		return B_DUPLICATE_REPLY;
	fDelivery.replied = true;
	DeliveryInfo info;
	info.replyTo = replyTo;
	info.isReply = true;
	return reply->DeliverCopy(fDelivery.replyTo, info, timeout);
}

status_t BMessage::DeliverCopy(const BMessenger& target, const DeliveryInfo& info,
                               bigtime_t timeout) const
{
	BPrivate::CTokenRegistry& registry = BPrivate::CTokenRegistry::Default();
	if (target.fTeam != getpid())
		return B_BAD_PORT_ID;
	std::shared_ptr<BPrivate::CMessagePort> port = registry.Port(target.fPort);
	if (port == nullptr)
		return B_BAD_PORT_ID;
	if (target.fHandler >= 0 && registry.LooperOf(target.fHandler) != target.fPort) {
		// A looper being deleted releases its handlers only after leaving the registry.
		return registry.Port(target.fPort) == nullptr ? B_BAD_PORT_ID : B_BAD_HANDLER;
	}
	auto copy = std::make_unique<BMessage>(*this);
	copy->fDelivery = info;
	copy->fDelivery.targetToken = target.fHandler;
	status_t status = port->Push(copy, timeout);
	// Not delivered: the sender learns it from the status, not from a B_NO_REPLY.
	if (status != B_OK)
		copy->fDelivery.sourceWaiting = false;
	return status;
}

// #pragma mark - Debugging

void BMessage::PrintToStream() const
{
	auto code = [](uint32 value) {
		std::string text;
		for (int shift = 24; shift >= 0; shift -= 8) {
			char c = char((value >> shift) & 0xff);
			text += c >= 0x20 && c < 0x7f ? c : '.';
		}
		return text;
	};
	printf("BMessage('%s') {\n", code(what).c_str());
	for (const Field& field : fFields) {
		for (size_t i = 0; i < field.items.size(); i++) {
			const auto& item = field.items[i];
			printf("\t%s[%zu], type '%s', %zu bytes", field.name.c_str(), i,
			       code(field.type).c_str(), item.size());
			const void* data = item.data();
			switch (field.type) {
			case B_INT8_TYPE:
				printf(": %d", *static_cast<const int8*>(data));
				break;
			case B_INT16_TYPE:
				printf(": %d", *static_cast<const int16*>(data));
				break;
			case B_INT32_TYPE:
				printf(": %d", *static_cast<const int32*>(data));
				break;
			case B_INT64_TYPE:
				printf(": %lld", static_cast<long long>(*static_cast<const int64*>(data)));
				break;
			case B_BOOL_TYPE:
				printf(": %s", *static_cast<const uint8*>(data) != 0 ? "true" : "false");
				break;
			case B_FLOAT_TYPE:
				printf(": %g", *static_cast<const float*>(data));
				break;
			case B_DOUBLE_TYPE:
				printf(": %g", *static_cast<const double*>(data));
				break;
			case B_STRING_TYPE:
				if (!item.empty() && item.back() == '\0')
					printf(": \"%s\"", static_cast<const char*>(data));
				break;
			}
			printf("\n");
		}
	}
	printf("}\n");
}
