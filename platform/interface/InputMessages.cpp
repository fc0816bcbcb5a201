// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/InputMessages.h"

#include <AppDefs.h>
#include <OS.h>

#include <cstring>

namespace glowbar_interface {

BMessage mouse_message(uint32 what, BPoint where, BPoint screenWhere, int32 buttons,
                       int32 modifiers)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddPoint("screen_where", screenWhere);
	message.AddInt32("buttons", buttons);
	message.AddInt32("modifiers", modifiers);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", 1);
	return message;
}

BMessage key_message(uint32 what, const char* bytes, int32 key, int32 modifiers)
{
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes);
	for (size_t i = 0; bytes[i] != '\0'; i++)
		message.AddInt8("byte", (int8)bytes[i]);
	message.AddInt32("key", key);
	message.AddInt32("raw_char", (uint8)bytes[0]);
	message.AddInt32("modifiers", modifiers);
	return message;
}

} // namespace glowbar_interface
