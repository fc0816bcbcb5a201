// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Characters in plain ASCII, for the displays' text conversions.

#include <SupportDefs.h>

// How a reader would write the character in ASCII ("ss" for ß, "EUR" for €), for the characters
// beyond ASCII that the module's font lacks; NULL for any other.
const char* plain_form(char32_t character);

// The ASCII character of a full-width form ('A' for U+FF21); any other character as it is.
char32_t without_full_width(char32_t character);
