// SPDX-License-Identifier: GPL-2.0-or-later

#include <charset/ModuleText.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct text_case
{
	const char* name;
	std::string text;
	std::string cells;
};

class ModuleTextTest : public testing::TestWithParam<text_case>
{
};

TEST_P(ModuleTextTest, GivesTheCellsTheModuleShows)
{
	EXPECT_EQ(module_text(GetParam().text, 200), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ModuleTextTest,
    testing::Values(text_case{"Utf8WithTheFontsOwnGlyphs", "Café Müller", "Cafe M\xF5ller"},
                    text_case{"Latin1", "Caf\xE9 M\xFCller", "Cafe M\xF5ller"},
                    text_case{"Utf8AndLatin1Mixed",
                              "Sm\xF8rrebr\xC3\xB8"
                              "d",
                              "Smorrebrod"},
                    text_case{"CommandByteIsLatin1Thorn", "Ab\xFEXcdefgh", "AbthXcdefgh"},
                    text_case{"ControlCodesAreQuestionMarks", "a\x01\tb\x1B\x7F", "a??b??"},
                    text_case{"C1ControlsAreQuestionMarks", "x\xC2\x85y\x9Bz", "x?y?z"},
                    text_case{"TypographersPunctuation", "“Rock” – ‘n’ Roll…",
                              "\"Rock\" - 'n' Roll..."},
                    text_case{"LettersWithoutAGlyph", "Straße Œuvre Łódź", "Strasse OEuvre Lodz"},
                    text_case{"SymbolsTheFontHas", "5° 10µs π≈3 ¥", "5\xDF 10\xE4s \xF7?3 Y"},
                    text_case{"Katakana", "ｱｲｳ", "\xB1\xB2\xB3"},
                    text_case{"FullWidthAscii", "ＡＢＣ１", "ABC1"},
                    text_case{"NoGlyphNoAsciiForm", "音楽 ♪", "?? ?"},
                    text_case{"OverlongAndSurrogateAreLatin1", "\xC0\xAF\xED\xA0\x80", "A-i ?"},
                    text_case{"CutSequenceAtTheEnd", "ab\xE2\x80", "aba?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleTextTest, PrintableAsciiKeepsEveryByte)
{
	std::string ascii;
	for (char byte = 0x20; byte <= 0x7E; byte++)
		ascii += byte;
	EXPECT_EQ(module_text(ascii, 200), ascii);
}

TEST(ModuleTextTest, NeverAControlByteNorTheCommandByte)
{
	std::mt19937 random(19);
	std::uniform_int_distribution<int> byte(0, 255);
	for (int round = 0; round < 2000; round++) {
		std::string text(size_t(byte(random) % 40), '\0');
		for (char& value : text)
			value = char(byte(random));
		for (unsigned char cell : module_text(text, 200)) {
			ASSERT_GE(cell, 0x20);
			ASSERT_NE(cell, 0xFE);
		}
	}
}

TEST(ModuleTextTest, StopsAtTheMostCells)
{
	EXPECT_EQ(module_text("abcdef", 4), "abcd");
	EXPECT_EQ(module_text("aß", 2), "as") << "a character's ASCII form may be cut";
	EXPECT_EQ(module_text("", 4), "");
}

} // namespace
