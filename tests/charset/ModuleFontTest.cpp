// SPDX-License-Identifier: GPL-2.0-or-later

#include <charset/ModuleFont.h>
#include <charset/ModuleText.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(ModuleFontTest, EveryCodeFromSpaceUpHasItsGlyph)
{
	std::set<std::string> characters;
	for (int32 code = 0x20; code <= 0xFF; code++) {
		const module_glyph& glyph = CModuleFont::Glyph(uint8(code));
		for (uint8 row : glyph.dots)
			EXPECT_LE(row, 0x1F) << code;
		if (glyph.character == nullptr) {
			// Empty codes show nothing.
			EXPECT_EQ(glyph.dots, (std::array<uint8, 8>{})) << code;
			continue;
		}
		EXPECT_TRUE(characters.insert(glyph.character).second)
		    << "two codes show " << glyph.character;
		// Only the full block reaches into the cursor row.
		if (code != CModuleFont::kFullBlock) {
			EXPECT_EQ(glyph.dots[7], 0) << code;
		}
		// Each character but the space lights some dots.
		if (code != 0x20) {
			EXPECT_NE(glyph.dots, (std::array<uint8, 8>{})) << code;
		}
	}
	EXPECT_STREQ(CModuleFont::Glyph(0x41).character, "A");
	EXPECT_STREQ(CModuleFont::Glyph(0x7E).character, "→");
	EXPECT_STREQ(CModuleFont::Glyph(0x7F).character, "←");
	EXPECT_STREQ(CModuleFont::Glyph(0xFF).character, "█");
	EXPECT_EQ(CModuleFont::Glyph(0xFF).dots,
	          (std::array<uint8, 8>{31, 31, 31, 31, 31, 31, 31, 31}));
	EXPECT_EQ(CModuleFont::Glyph(0xFE).character, nullptr) << "the command byte shows nothing";
	EXPECT_EQ(CModuleFont::Glyph(0x05).character, nullptr) << "custom characters are not the ROM's";
}

TEST(ModuleFontTest, CodeForFindsTheGlyphOfACharacter)
{
	EXPECT_EQ(CModuleFont::CodeFor(U'A'), 0x41);
	EXPECT_EQ(CModuleFont::CodeFor(U'~'), 0x7E) << "printable ASCII keeps its code";
	EXPECT_EQ(CModuleFont::CodeFor(U'→'), 0x7E);
	EXPECT_EQ(CModuleFont::CodeFor(U'ü'), 0xF5);
	EXPECT_EQ(CModuleFont::CodeFor(U'█'), 0xFF);
	EXPECT_EQ(CModuleFont::CodeFor(U'ｱ'), 0xB1);
	EXPECT_EQ(CModuleFont::CodeFor(U'é'), -1);
	EXPECT_EQ(CModuleFont::CodeFor(U'\n'), -1);
	for (int32 code = 0x7F; code <= 0xFF; code++) {
		const char* character = CModuleFont::Glyph(uint8(code)).character;
		// One character of up to four bytes; "x̄" has two and no single code point.
		if (character != nullptr && strcmp(character, "x̄") != 0) {
			std::u32string decoded;
			// Round trip through the table.
			const auto* bytes = reinterpret_cast<const unsigned char*>(character);
			char32_t value = bytes[0] < 0x80   ? bytes[0]
			                 : bytes[0] < 0xE0 ? bytes[0] & 0x1F
			                 : bytes[0] < 0xF0 ? bytes[0] & 0x0F
			                                   : bytes[0] & 0x07;
			for (size_t i = 1; bytes[i] != 0; i++)
				value = (value << 6) | (bytes[i] & 0x3F);
			EXPECT_EQ(CModuleFont::CodeFor(value), code) << character;
			// The add-on sends the code the emulator draws for the character.
			EXPECT_EQ(module_text(character, 4), std::string(1, char(code))) << character;
		}
	}
}

} // namespace
