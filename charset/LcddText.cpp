// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddText.h"

#include <charset/PlainForms.h>

#include <Utf8.h>

#include <algorithm>

namespace {

void append_cells(std::string& cells, char32_t character)
{
	character = without_full_width(character);
	// C0, DEL and C1: a newline or a NUL would end LCDd's command line.
	if (character < 0x20 || (character >= 0x7F && character <= 0x9F))
		cells += ' ';
	else if (character <= 0xFF)
		cells += char(character);
	else if (const char* plain = plain_form(character))
		cells += plain;
	else
		cells += '?';
}

} // namespace

std::string lcdd_text(std::string_view text, size_t maxCells)
{
	std::string cells;
	for (size_t at = 0; at < text.size() && cells.size() < maxCells;)
		append_cells(cells, next_utf8_character(text, at));
	cells.resize(std::min(cells.size(), maxCells));
	return cells;
}
