// SPDX-License-Identifier: GPL-2.0-or-later

#include <charset/LcddText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs lcdd_text() over a table of titles and compares the Latin-1 bytes, one a cell, then checks
// that the result stops at the number of cells asked for.
struct text_case
{
	// Becomes part of the test's name, so it must be unique and made of letters, digits or
	// underscores.
	const char* name;
	std::string text;
	std::string cells;
};

class LcddTextTest : public testing::TestWithParam<text_case>
{
};

TEST_P(LcddTextTest, GivesTheLatin1BytesLcddShows)
{
	EXPECT_EQ(lcdd_text(GetParam().text, 200), GetParam().cells);
}

// Some literals are split because a hex escape takes in every hex digit after it: "\xDF" followed
// directly by "e" would be one escape. The control characters come with the length 11, as the text
// holds a NUL that would otherwise end it.
INSTANTIATE_TEST_SUITE_P(
    Titles, LcddTextTest,
    testing::Values(text_case{"Utf8Latin1LettersStayThemselves", "Café Müller Straße",
                              "Caf\xE9 M\xFCller Stra\xDF"
                              "e"},
                    text_case{"Latin1BytesStayThemselves", "Caf\xE9 \xFE", "Caf\xE9 \xFE"},
                    text_case{"BeyondLatin1ThePlainForm", "Œuvre Łódź 5€ “hi”…",
                              "OEuvre L\xF3"
                              "d"
                              "z 5EUR \"hi\"..."},
                    text_case{"WithoutAPlainFormAQuestionMark", "日本", "??"},
                    text_case{"FullWidthFormsAreAscii", "ＡＢｃ", "ABc"},
                    text_case{"ControlCharactersAreSpaces",
                              std::string("a\nb\rc\td\0e\x1B\x7F", 11), "a b c d e  "},
                    text_case{"C1ControlsAreSpaces", "x\xC2\x85y\x9Bz", "x y z"},
                    text_case{"ProtocolCharactersStayForTheQuoting", "\"{}\\", "\"{}\\"}),
    [](const testing::TestParamInfo<text_case>& info) { return std::string(info.param.name); });

TEST(LcddText, StopsAtTheCellsAsked)
{
	EXPECT_EQ(lcdd_text("Straße", 4), "Stra");
	// A plain form counts a cell a character.
	EXPECT_EQ(lcdd_text("a€b", 3), "aEU");
	EXPECT_EQ(lcdd_text(std::string(2048, 'x'), 76), std::string(76, 'x'));
}

} // namespace
