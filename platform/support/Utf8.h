// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Reading and writing UTF-8, as the programs' text conversions read every outside text:
// valid UTF-8, else Latin-1, byte by byte.

#include <cstddef>
#include <string>
#include <string_view>

// Decodes the character that starts at `at`, before the end of `text`, and moves `at` past it.
// A byte that starts no valid UTF-8 sequence (a stray continuation, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence) is one Latin-1 character.
char32_t next_utf8_character(std::string_view text, size_t& at);

// Appends the UTF-8 form of character, which must be at most U+10FFFF and no surrogate.
void append_utf8(std::string& text, char32_t character);
