// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleText.h"

#include <charset/ModuleFont.h>
#include <charset/PlainForms.h>

#include <Utf8.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Characters the font shows under another name: the same glyph serves.
constexpr std::pair<char32_t, uint8> kSameGlyph[] = {
    {0x00B0, 0xDF},                 // degree sign: the round mark
    {0x00B5, 0xE4},                 // micro sign: mu
    {0x00B7, 0xA5},                 // middle dot
    {0x3001, 0xA4},                 // ideographic comma
    {0x3002, 0xA1},                 // ideographic full stop
    {0x300C, 0xA2},                 // corner brackets
    {0x300D, 0xA3}, {0x30FB, 0xA5}, // katakana middle dot
    {0x30FC, 0xB0},                 // prolonged sound mark
};

void append_cells(std::string& cells, char32_t character)
{
	// Control characters, C0 and C1 and DEL, have no glyph: 0x7F would show the left arrow.
	if (character < 0x20 || (character >= 0x7F && character <= 0x9F)) {
		cells += '?';
		return;
	}
	character = without_full_width(character);
	int32 code = CModuleFont::CodeFor(character);
	if (code < 0) {
		for (const auto& [shown, glyph] : kSameGlyph) {
			if (shown == character)
				code = glyph;
		}
	}
	if (code >= 0 && code != 0xFE) {
		cells += char(code);
		return;
	}
	const char* plain = plain_form(character);
	cells += plain != NULL ? plain : "?";
}

} // namespace

std::string module_text(std::string_view text, size_t maxCells)
{
	std::string cells;
	for (size_t at = 0; at < text.size() && cells.size() < maxCells;)
		append_cells(cells, next_utf8_character(text, at));
	cells.resize(std::min(cells.size(), maxCells));
	return cells;
}
