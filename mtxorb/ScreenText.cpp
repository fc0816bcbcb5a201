// SPDX-License-Identifier: GPL-2.0-or-later

#include "ScreenText.h"

#include <charset/ModuleFont.h>

namespace {

constexpr const char* kCustomCharacters[CModuleScreen::kGlyphCount] = {"⓪", "①", "②", "③",
                                                                       "④", "⑤", "⑥", "⑦"};
constexpr const char* kEmptyCode = "▯";

} // namespace

std::string render_text(const CModuleScreen& screen)
{
	std::string text;
	text.reserve(size_t((screen.Columns() * 3 + 1) * screen.Rows()));
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			const uint8 code = screen.CodeAt(column, row);
			const char* character = CModuleFont::Glyph(code).character;
			if (code < 0x10)
				text += kCustomCharacters[code & 7];
			else
				text += character != nullptr ? character : kEmptyCode;
		}
		text += '\n';
	}
	return text;
}
