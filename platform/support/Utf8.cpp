// SPDX-License-Identifier: GPL-2.0-or-later

#include "Utf8.h"

#include <SupportDefs.h>

// Converts between UTF-8 bytes and code points. The decoder picks length and smallest permitted
// value from the lead byte, and falls back to one Latin-1 byte, so it always advances.
char32_t next_utf8_character(std::string_view text, size_t& at)
{
	const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
	const unsigned char lead = byte(at);
	int32 length = 0;
	char32_t value = 0, least = 0;
	if (lead >= 0xC2 && lead <= 0xDF) {
		length = 2;
		value = lead & 0x1F;
		least = 0x80;
	} else if (lead >= 0xE0 && lead <= 0xEF) {
		length = 3;
		value = lead & 0x0F;
		least = 0x800;
	} else if (lead >= 0xF0 && lead <= 0xF4) {
		length = 4;
		value = lead & 0x07;
		least = 0x10000;
	}
	if (length > 0 && at + size_t(length) <= text.size()) {
		int32 i = 1;
		for (; i < length && (byte(at + size_t(i)) & 0xC0) == 0x80; i++)
			value = (value << 6) | (byte(at + size_t(i)) & 0x3F);
		// The loop stops early at a wrong byte, leaving i short of length. E0 80 80 decodes to 0,
		// below 0x800, so it is overlong and refused.
		if (i == length && value >= least && value <= 0x10FFFF &&
		    (value < 0xD800 || value > 0xDFFF)) {
			at += size_t(length);
			return value;
		}
	}
	at++;
	return lead;
}

void append_utf8(std::string& text, char32_t character)
{
	// For example, U+00E9 takes the two-byte form C3 A9.
	if (character < 0x80) {
		text += char(character);
		return;
	}
	if (character < 0x800) {
		text += char(0xC0 | (character >> 6));
	} else {
		if (character < 0x10000) {
			text += char(0xE0 | (character >> 12));
		} else {
			text += char(0xF0 | (character >> 18));
			text += char(0x80 | ((character >> 12) & 0x3F));
		}
		text += char(0x80 | ((character >> 6) & 0x3F));
	}
	text += char(0x80 | (character & 0x3F));
}
