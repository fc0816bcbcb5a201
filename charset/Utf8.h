#pragma once

// Reading UTF-8, for the charset library's own use.

#include <cstddef>
#include <string_view>

// Decodes the character that starts at `at`, before the end of `text`, and moves `at` past it.
// A byte that starts no valid UTF-8 sequence (a stray continuation, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut sequence) is one Latin-1 character.
char32_t next_utf8_character(std::string_view text, size_t& at);
