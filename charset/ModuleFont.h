// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <array>

// One code of a Matrix Orbital character module's built-in font: the character it shows, as
// UTF-8, and its dots, eight rows of five, top row first, bit 4 the leftmost dot.
struct module_glyph
{
	const char* character; // nullptr where the font has no character: the cell stays blank
	std::array<uint8, 8> dots;
};

// The built-in font (character ROM) of the modules, codes 0x20-0xFF. Codes 0x00-0x0F are the
// eight custom characters, which each module defines for itself; 0x10-0x1F show nothing.
class CModuleFont
{
public:
	static constexpr uint8 kFirstCode = 0x20;
	static constexpr uint8 kFullBlock = 0xFF;

	// The glyph of a code; codes below 0x20 give the blank glyph without a character.
	static const module_glyph& Glyph(uint8 code);
	// The code whose glyph shows the Unicode character, or -1 when the font has none. Printable
	// ASCII gives its own code.
	static int32 CodeFor(char32_t character);
};
