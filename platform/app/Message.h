// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A message: a 32-bit command code plus named, typed fields, each holding one or more items.
// Messages travel between loopers, and flatten into a self-describing byte stream (settings
// files, nested messages).

#include <Messenger.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <vector>

class BDataIO;
class BHandler;
class BPoint;
class BRect;
class BString;

#define B_FIELD_NAME_LENGTH 255

class BMessage
{
public:
	BMessage();
	BMessage(uint32 what);
	// Copies carry the command and the fields, not the delivery state: a copy is a fresh,
	// undelivered message without a reply target, and an assigned message keeps its own.
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	uint32 what;

	// Fields
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// The index-th field among those of typeRequested (B_ANY_TYPE: among all), in the order
	// the fields were added. The name stays valid while the field exists.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	                 type_code* typeFound, int32* countFound = NULL) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	status_t MakeEmpty();
	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);

	// Adding appends an item; a field that exists with another type refuses it (B_BAD_TYPE).
	// Types of fixed size (integers, bool, float, double, pointer, messenger, point, rect)
	// take items of exactly that size only.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t AddBool(const char* name, bool value);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddPoint(const char* name, const BPoint& point);
	status_t AddRect(const char* name, const BRect& rect);

	// Finding: B_NAME_NOT_FOUND without such a field, B_BAD_TYPE when the field has another
	// type, B_BAD_INDEX past its last item. The data stays valid until the field changes.
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
	                  ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	// A string item must end in a NUL byte; one that does not fails with B_BAD_DATA.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;

	// Replacing changes an existing item of the same type.
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
	                     ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);

	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

	// Flattening. The format is little-endian: a header with a magic, a version and the total
	// size, then each field's type code, item count, name and sized items. Messenger fields
	// keep their target's tokens, which mean something only inside this process.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// Unflatten checks every length against the bytes it has and fails with B_NOT_A_MESSAGE
	// or B_BAD_DATA on anything malformed; the message keeps its old content then. The sized
	// form and the stream form are the safe ones. The unsized form trusts the header's total
	// size, so it may only be given a buffer known to hold a whole flattened message.
	status_t Unflatten(const char* buffer, ssize_t size);
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(BDataIO* stream);

	// Delivery and replies. A message delivered by a looper remembers where replies go:
	// the reply target given to SendMessage, or a waiting synchronous sender. The first
	// SendReply reaches it; later ones fail with B_DUPLICATE_REPLY. A message whose sender
	// waits and that is deleted without a reply answers B_NO_REPLY.
	bool WasDelivered() const;
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	bool IsReply() const;
	bool WasDropped() const;
	BMessenger ReturnAddress() const;
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
	                   bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);

	// Writes the message and its fields to standard output, for debugging.
	void PrintToStream() const;

private:
	friend class BLooper;
	friend class BMessenger;

	struct Field;
	struct DeliveryInfo
	{
		BMessenger replyTo;     // where SendReply goes
		int32 targetToken = -1; // the handler a looper dispatches to
		bool delivered = false;
		bool sourceWaiting = false; // a synchronous sender waits on replyTo
		bool replied = false;
		bool isReply = false;
	};

	const Field* FindField(const char* name) const;
	Field* FindField(const char* name);
	status_t FindItem(const char* name, type_code type, int32 index,
	                  const std::vector<uint8>** item) const;
	template <typename T>
	status_t FindFixed(const char* name, type_code type, int32 index, T* value) const;
	// Queues a copy of this message for target, carrying info.
	status_t DeliverCopy(const BMessenger& target, const DeliveryInfo& info,
	                     bigtime_t timeout) const;

	std::vector<Field> fFields;
	DeliveryInfo fDelivery;
};
