// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The input messages windows receive, built the same way for the display thread and for
// tests that stand in for it.

#include <Message.h>
#include <Point.h>

namespace glowbar_interface {

// B_MOUSE_DOWN, B_MOUSE_UP or B_MOUSE_MOVED: "when", "where" (window coordinates),
// "screen_where", "buttons", "modifiers" and, for a mouse-down, "clicks".
BMessage mouse_message(uint32 what, BPoint where, BPoint screenWhere, int32 buttons,
                       int32 modifiers);

// B_KEY_DOWN or B_KEY_UP: "when", "bytes" (the character's UTF-8 bytes), "byte" (int8, each
// byte), "key" (the key's code), "raw_char" and "modifiers".
BMessage key_message(uint32 what, const char* bytes, int32 key, int32 modifiers);

} // namespace glowbar_interface
