// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/mtxorb/ByteStream.h>

#include <mtxorb/ModuleParser.h>
#include <mtxorb/ModuleScreen.h>
#include <mtxorb/ScreenText.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct module_under_test
{
	CModuleScreen screen;
	CModuleParser parser{screen};

	module_under_test(int32 columns, int32 rows) : screen(columns, rows) {}

	module_stats Feed(const std::string& bytes)
	{
		for (char byte : bytes)
			parser.Feed(uint8(byte));
		module_stats stats;
		parser.AddCounts(stats);
		return stats;
	}
};

struct stream_case
{
	const char* name;
	int32 columns;
	int32 rows;
	std::string stream;
	std::string screen;
	uint64 outOfRange = 0;
	uint64 unknown = 0;
};

// Cases print as their names, so test listings stay short and the same from run to run.
void PrintTo(const stream_case& c, std::ostream* out)
{
	*out << c.name;
}

const std::string kBars = hex("FE 76");
const std::string kNoWrap = hex("FE 44");

class StreamScreenTest : public testing::TestWithParam<stream_case>
{
};

TEST_P(StreamScreenTest, GivesScreen)
{
	const stream_case& c = GetParam();
	module_under_test module(c.columns, c.rows);
	module_stats stats = module.Feed(c.stream);
	EXPECT_EQ(render_text(module.screen), c.screen);
	EXPECT_EQ(stats.out_of_range, c.outOfRange);
	EXPECT_EQ(stats.unknown, c.unknown);
	EXPECT_EQ(stats.cut, 0u);
	EXPECT_EQ(stats.bytes, c.stream.size());
}

INSTANTIATE_TEST_SUITE_P(
    Text, StreamScreenTest,
    testing::Values(
        stream_case{"PlainText", 8, 2, "Hello", "Hello   \n        \n"},
        stream_case{"WrapOnContinuesOnNextRow", 5, 2, hex("FE 43") + "ABCDEFG", "ABCDE\nFG   \n"},
        stream_case{"WrapOffLosesTheRest", 5, 2, kNoWrap + "ABCDEFG", "ABCDE\n     \n"},
        stream_case{"FullScreenStaysUntilTheNextCharacter", 3, 2, "ABCDEF", "ABC\nDEF\n"},
        stream_case{"ScrollOnShiftsUpAtBottomRight", 3, 2, hex("FE 43 FE 51") + "ABCDEFG",
                    "DEF\nG  \n"},
        stream_case{"ScrollOffContinuesTopLeft", 3, 2, hex("FE 43 FE 52") + "ABCDEFG",
                    "GBC\nDEF\n"},
        stream_case{"CursorTo", 5, 2, hex("FE 47 03 02") + "X", "     \n  X  \n"},
        stream_case{"CursorToLastCell", 20, 4, hex("FE 47 14 04") + "Z",
                    std::string(20, ' ') + "\n" + std::string(20, ' ') + "\n" +
                        std::string(20, ' ') + "\n" + std::string(19, ' ') + "Z\n"},
        stream_case{"Home", 5, 1, "ABC" + hex("FE 48") + "X", "XBC  \n"},
        stream_case{"ClearBlanksAndHomes", 5, 2, "ABCDEFG" + hex("FE 58") + "X", "X    \n     \n"},
        stream_case{"CursorLeft", 5, 1, "AB" + hex("FE 4C") + "X", "AX   \n"},
        stream_case{"CursorRight", 5, 1, "A" + hex("FE 4D") + "X", "A X  \n"},
        stream_case{"CursorLeftAtLineEndWithoutWrap", 3, 1, kNoWrap + "ABCD" + hex("FE 4C") + "X",
                    "ABX\n"},
        stream_case{"CustomCodesShowTheirNumber", 6, 1, hex("00 01 07 09 0F 20"), "⓪①⑦①⑦ \n"},
        stream_case{"FormFeedClearsAndHomes", 4, 2, "ABCDEF" + hex("0C") + "X", "X   \n    \n"},
        stream_case{"CarriageReturnAndLineFeed", 4, 2,
                    "AB" + hex("0D 0A") + "C" + hex("0A 08") + "D", "C   \nD   \n"},
        stream_case{"LineFeedAtTheBottomScrolls", 3, 2, "AB" + hex("0A 0A") + "C", "   \n  C\n"},
        stream_case{"FontCodesShowTheirCharacters", 6, 1, hex("10 7E 7F B1 E4 FF"), "▯→←ｱμ█\n"},
        stream_case{"ModesLeaveTheScreen", 4, 1,
                    hex("FE 42 05 FE 46 FE 4A FE 4B FE 53 FE 54 FE 50 80 FE 99 40") + "ok",
                    "ok  \n"},
        stream_case{"AnswersLeaveTheScreen", 4, 1, hex("FE 37 FE 36 FE 35") + "ok", "ok  \n"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Faults, StreamScreenTest,
    testing::Values(
        stream_case{"UnknownCommandIsConsumed", 4, 1, hex("FE 01") + "AB", "AB  \n", 0, 1},
        stream_case{"CommandStartTwiceIsUnknown", 4, 1, hex("FE FE") + "A", "A   \n", 0, 1},
        stream_case{"ZeroPositionClampsToTopLeft", 4, 2, "ABCDEF" + hex("FE 47 00 00") + "X",
                    "XBCD\nEF  \n", 1},
        stream_case{"PositionBeyondScreenClampsToLastCell", 4, 2, hex("FE 47 28 04") + "X",
                    "    \n   X\n", 1},
        stream_case{"BarBeyondLastColumnDrawsThere", 3, 1, kBars + hex("FE 3D 09 08"), "  ⓪\n", 1},
        stream_case{"BarTallerThanScreenIsClamped", 1, 2, kBars + hex("FE 3D 01 40"), "⓪\n⓪\n", 1},
        stream_case{"GlyphNumberBeyondSevenIsIgnored", 2, 1,
                    hex("FE 4E 08 1F 1F 1F 1F 1F 1F 1F 1F 00"), "⓪ \n", 1},
        stream_case{"DigitBeyondNineIsIgnored", 4, 2, hex("FE 6E FE 23 01 0A"), "    \n    \n", 1},
        stream_case{"DirectionBeyondOneRunsRightToLeft", 3, 1, hex("FE 68 FE 7C 03 01 07 07"),
                    " ②⑤\n", 1}),
    [](const auto& info) { return info.param.name; });

// Column codes top to bottom after FE 3D 01 n: 0 is the full cell, k the bottom k rows.
struct bar_case
{
	int32 rows;
	uint8 height;
	std::string column;
};

class VerticalBarTest : public testing::TestWithParam<bar_case>
{
};

TEST_P(VerticalBarTest, RewritesTheWholeColumnFromTheBottom)
{
	const bar_case& c = GetParam();
	for (const char* set : {"FE 76", "FE 73"}) {
		module_under_test module(2, c.rows);
		// Text in the column first: the bar must replace all of it.
		std::string fill;
		for (int32 row = 1; row <= c.rows; row++)
			fill += hex("FE 47 01") + byte(row) + "XY";
		module_stats stats = module.Feed(fill + hex(set) + hex("FE 3D 01") + byte(c.height));
		std::string column;
		for (int32 row = 0; row < c.rows; row++) {
			const uint8 code = module.screen.CodeAt(0, row);
			column += code < CModuleScreen::kGlyphCount ? char('0' + code) : char(code);
		}
		EXPECT_EQ(column, c.column) << set << " height " << int(c.height);
		EXPECT_EQ(module.screen.CodeAt(1, 0), 'Y') << "the next column stays";
		EXPECT_EQ(stats.out_of_range, c.height > c.rows * 8 ? 1u : 0u);
	}
}

INSTANTIATE_TEST_SUITE_P(Heights, VerticalBarTest,
                         testing::Values(bar_case{2, 0, "  "}, bar_case{2, 1, " 1"},
                                         bar_case{2, 7, " 7"}, bar_case{2, 8, " 0"},
                                         bar_case{2, 9, "10"}, bar_case{2, 16, "00"},
                                         bar_case{2, 32, "00"}, bar_case{4, 0, "    "},
                                         bar_case{4, 1, "   1"}, bar_case{4, 7, "   7"},
                                         bar_case{4, 8, "   0"}, bar_case{4, 9, "  10"},
                                         bar_case{4, 16, "  00"}, bar_case{4, 32, "0000"}));

TEST(ModuleParserTest, BarSetsGiveTheGlyphsOfTheirBars)
{
	module_under_test module(4, 1);
	module.Feed(hex("FE 76"));
	EXPECT_EQ(module.screen.CustomGlyph(0), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}));
	EXPECT_EQ(module.screen.CustomGlyph(3), (CModuleScreen::Glyph{0, 0, 0, 0, 0, 31, 31, 31}));
	module.Feed(hex("FE 73"));
	EXPECT_EQ(module.screen.CustomGlyph(0), (CModuleScreen::Glyph{6, 6, 6, 6, 6, 6, 6, 6}));
	EXPECT_EQ(module.screen.CustomGlyph(7), (CModuleScreen::Glyph{0, 6, 6, 6, 6, 6, 6, 6}));
	module.Feed(hex("FE 68"));
	EXPECT_EQ(module.screen.CustomGlyph(2), (CModuleScreen::Glyph{24, 24, 24, 24, 24, 24, 24, 24}));
	EXPECT_EQ(module.screen.CustomGlyph(5), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}));
	EXPECT_EQ(module.screen.CustomGlyph(0), CModuleScreen::Glyph{});
	EXPECT_EQ(module.screen.LoadedSet(), CModuleScreen::GlyphSet::HorizontalBars);
}

TEST(ModuleParserTest, CustomCharacterKeepsFiveDotsAndShowsInItsCells)
{
	module_under_test module(4, 1);
	module.Feed(hex("FE 76 FE 4E 03 FF 11 0A 04 0A 11 1F 00") + hex("03 0B"));
	const CModuleScreen::Glyph expected = {0x1F, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x1F, 0x00};
	EXPECT_EQ(module.screen.CustomGlyph(3), expected);
	EXPECT_EQ(module.screen.DotsAt(0, 0), expected);
	EXPECT_EQ(module.screen.DotsAt(1, 0), expected) << "0x0B repeats character 3";
	EXPECT_EQ(module.screen.CustomGlyph(0), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}))
	    << "the other characters keep the bar set";
}

TEST(ModuleParserTest, EachFamilyTakesItsOwnParametersAndNoneFallsIntoTheText)
{
	struct model_case
	{
		ModuleModel model;
		std::string stream;
		std::string screen;
		uint64 unknown;
	};
	// What LCDd sends to each Type: FE 56 alone or with the output's number, FE 59 to VFDs.
	const model_case cases[] = {
	    {ModuleModel::Lcd, hex("FE 56 FE 57 FE 50 80 FE 99 FF") + "ok", "ok  \n", 0},
	    {ModuleModel::Lkd, hex("FE 56 01 FE 57 06 FE 26 FE 41 FE 55 08") + "ok", "ok  \n", 0},
	    {ModuleModel::Vfd, hex("FE 56 FE 59 02") + "ok", "ok  \n", 0},
	    {ModuleModel::Vkd, hex("FE 56 03 FE 59 03 FE 4F") + "ok", "ok  \n", 0},
	    // A keypad module's command on a module without: unknown, its parameter is text.
	    {ModuleModel::Lcd, hex("FE 55 02") + "ok", "②ok \n", 1},
	    {ModuleModel::Lkd, hex("FE 59 02") + "ok", "②ok \n", 1},
	};
	for (const model_case& c : cases) {
		CModuleScreen screen(4, 1);
		CModuleParser parser(screen, c.model);
		for (char byte : c.stream)
			parser.Feed(uint8(byte));
		module_stats stats;
		parser.AddCounts(stats);
		EXPECT_EQ(render_text(screen), c.screen) << int(c.model) << " " << c.stream.size();
		EXPECT_EQ(stats.unknown, c.unknown) << int(c.model);
		EXPECT_EQ(stats.cut, 0u);
	}

	CModuleScreen screen(4, 1);
	CModuleParser keypad(screen, ModuleModel::Lkd);
	for (char byte : hex("FE 57 02 FE 57 05 FE 56 02 FE 26"))
		keypad.Feed(uint8(byte));
	EXPECT_FALSE(screen.Output(2));
	EXPECT_TRUE(screen.Output(5));
	EXPECT_EQ(keypad.TakeAnswers(), std::vector<uint8>{0x00}) << "no key pressed";
	CModuleParser vfd(screen, ModuleModel::Vfd);
	for (char byte : hex("FE 59 01"))
		vfd.Feed(uint8(byte));
	EXPECT_EQ(screen.Brightness(), 85);
}

TEST(ModuleParserTest, EveryCodeShowsTheBuiltInFont)
{
	module_under_test module(6, 1);
	module.Feed("A" + hex("7E 7F 80 F5 FF"));
	EXPECT_EQ(module.screen.DotsAt(0, 0), (CModuleScreen::Glyph{14, 17, 17, 17, 31, 17, 17, 0}));
	EXPECT_EQ(module.screen.DotsAt(1, 0), (CModuleScreen::Glyph{0, 4, 2, 31, 2, 4, 0, 0}))
	    << "right arrow";
	EXPECT_EQ(module.screen.DotsAt(2, 0), (CModuleScreen::Glyph{0, 4, 8, 31, 8, 4, 0, 0}))
	    << "left arrow";
	EXPECT_EQ(module.screen.DotsAt(3, 0), CModuleScreen::Glyph{}) << "an empty code is blank";
	EXPECT_EQ(module.screen.DotsAt(4, 0), (CModuleScreen::Glyph{10, 0, 17, 17, 17, 19, 13, 0}))
	    << "u umlaut";
	EXPECT_EQ(module.screen.DotsAt(5, 0), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}))
	    << "the full block, cursor row too";
}

TEST(ModuleParserTest, HorizontalBarsRunFromTheirStartToTheEdge)
{
	module_under_test module(6, 2);
	module.Feed(hex("FE 68") + "ABCDEF" + hex("FE 7C 02 01 00 0C FE 7C 05 02 01 0C"));
	EXPECT_EQ(render_text(module.screen), "A⑤⑤②  \n  ②⑤⑤ \n");
	module.Feed(hex("FE 7C 01 01 00 FF"));
	EXPECT_EQ(render_text(module.screen), "⑤⑤⑤⑤⑤⑤\n  ②⑤⑤ \n") << "a long bar ends at the edge";
	module.Feed(hex("FE 7C 01 01 00 00"));
	EXPECT_EQ(render_text(module.screen), "      \n  ②⑤⑤ \n") << "length 0 erases the row";
}

TEST(ModuleParserTest, BigDigitsTakeThreeColumnsOfTwoRows)
{
	module_under_test module(7, 2);
	module.Feed(hex("FE 6E FE 23 01 08 FE 23 05 01"));
	EXPECT_EQ(render_text(module.screen), "③②③ ⓪③ \n③①③ ①③①\n");
	EXPECT_EQ(module.screen.CustomGlyph(3), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}));
}

TEST(ModuleParserTest, ModeCommandsSetTheModes)
{
	module_under_test module(20, 2);
	module.Feed(hex("FE 44 FE 52 FE 4A FE 53 FE 42 05 FE 50 20 FE 99 80"));
	const CModuleScreen& screen = module.screen;
	EXPECT_FALSE(screen.AutoWrap());
	EXPECT_FALSE(screen.AutoScroll());
	EXPECT_TRUE(screen.UnderlineCursor());
	EXPECT_TRUE(screen.BlockCursor());
	EXPECT_TRUE(screen.BacklightOn());
	EXPECT_EQ(screen.BacklightMinutes(), 5);
	EXPECT_EQ(screen.Contrast(), 0x20);
	EXPECT_EQ(screen.Brightness(), 0x80);
	module_stats stats = module.Feed(hex("FE 43 FE 51 FE 4B FE 54 FE 46"));
	EXPECT_TRUE(screen.AutoWrap());
	EXPECT_TRUE(screen.AutoScroll());
	EXPECT_FALSE(screen.UnderlineCursor());
	EXPECT_FALSE(screen.BlockCursor());
	EXPECT_FALSE(screen.BacklightOn());
	EXPECT_EQ(stats.commands, 12u);
}

TEST(ModuleParserTest, ModuleAnswersItsQueries)
{
	module_under_test module(20, 2);
	module.Feed(hex("FE 37 FE 36 FE 35"));
	std::vector<uint8> expected = {CModuleParser::kModuleType, module_firmware().version,
	                               CModuleParser::kSerialNumber[0],
	                               CModuleParser::kSerialNumber[1]};
	EXPECT_EQ(module.parser.TakeAnswers(), expected);
	EXPECT_TRUE(module.parser.TakeAnswers().empty());
}

TEST(ModuleParserTest, CommandStartWherePositionBelongsCutsTheCommand)
{
	module_under_test module(20, 2);
	module_stats stats = module.Feed("AB" + hex("FE 47 05 FE 58") + "X" + hex("FE 3D FE 48"));
	EXPECT_EQ(stats.cut, 2u);
	EXPECT_EQ(stats.commands, 2u) << "the clear and the home after the cut commands";
	EXPECT_EQ(render_text(module.screen).substr(0, 3), "X  ");
}

TEST(ModuleParserTest, CommandStartIsAValueWhereAnyByteIs)
{
	module_under_test module(20, 2);
	module_stats stats =
	    module.Feed(hex("FE 42 FE FE 50 FE FE 99 FE FE 4E 01 FE 00 00 00 00 00 00 FE"));
	EXPECT_EQ(stats.cut, 0u);
	EXPECT_EQ(stats.commands, 4u);
	EXPECT_EQ(module.screen.BacklightMinutes(), 0xFE);
	EXPECT_EQ(module.screen.Contrast(), 0xFE);
	EXPECT_EQ(module.screen.Brightness(), 0xFE);
	EXPECT_EQ(module.screen.CustomGlyph(1)[0], 0x1E);
}

TEST(ModuleParserTest, FlushCutsOnlyACommandInProgress)
{
	module_under_test module(20, 2);
	module.Feed(hex("FE 3D 01"));
	module.parser.Flush();
	module.parser.Flush();
	module_stats stats = module.Feed("A" + hex("FE"));
	module.parser.Flush();
	stats = module.Feed("B");
	EXPECT_EQ(stats.cut, 2u);
	EXPECT_EQ(stats.commands, 0u);
	EXPECT_EQ(render_text(module.screen).substr(0, 3), "AB ");
}

struct frame_case
{
	const char* name;
	int32 columns;
	int32 rows;
	std::string stream;
	uint64 frames;
};

void PrintTo(const frame_case& c, std::ostream* out)
{
	*out << c.name;
}

std::string bar_run(const std::vector<int>& columns)
{
	std::string bytes;
	for (int column : columns)
		bytes += hex("FE 3D") + byte(column) + byte(5);
	return bytes;
}

std::string bar_row(int row, const std::string& cells)
{
	return hex("FE 47 01") + byte(row) + cells;
}

class FrameCountTest : public testing::TestWithParam<frame_case>
{
};

TEST_P(FrameCountTest, CountsCompleteRuns)
{
	const frame_case& c = GetParam();
	module_under_test module(c.columns, c.rows);
	EXPECT_EQ(module.Feed(kBars + c.stream).frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameCountTest,
    testing::Values(frame_case{"BarRun", 3, 2, bar_run({1, 2, 3}), 1},
                    frame_case{"TwoBarRuns", 3, 2, bar_run({1, 2, 3, 1, 2, 3}), 2},
                    frame_case{"RunRestartsAtColumnOne", 3, 2, bar_run({1, 2, 1, 2, 3}), 1},
                    frame_case{"ColumnSkipped", 3, 2, bar_run({1, 3, 2, 3}), 0},
                    frame_case{"TextInsideRun", 3, 2, bar_run({1, 2}) + "x" + bar_run({3}), 0},
                    frame_case{"CutInsideRun", 3, 2, bar_run({1}) + hex("FE 3D 02 FE 3D 03 00"), 0},
                    frame_case{"SingleColumn", 1, 4, bar_run({1, 1}), 2},
                    frame_case{"TitleRows", 3, 3,
                               bar_row(1, "Hi ") + bar_row(2, hex("20 01 00")) +
                                   bar_row(3, hex("00 00 07")),
                               1},
                    frame_case{"TitleRowsOnTwoRows", 4, 2, bar_row(2, hex("01 02 20 00")), 1},
                    frame_case{"TitleRowShort", 4, 2, bar_row(2, hex("01 02 20")), 0},
                    frame_case{"TitleRowWithText", 4, 2, bar_row(2, hex("01 02 20") + "x"), 0},
                    frame_case{"TitleRowsOutOfOrder", 3, 3,
                               bar_row(3, hex("00 00 07")) + bar_row(2, hex("20 01 00")), 0},
                    frame_case{"OneRowHasNoBarRows", 3, 1, bar_row(2, hex("00 00 00")), 0}),
    [](const auto& info) { return info.param.name; });

} // namespace

// FE 39 sets the speed its manual's table gives the byte; the two generations' tables give the
// same byte different speeds, and a byte outside the table changes nothing.
TEST(ModuleParserTest, SpeedCommandFollowsTheFirmwaresManual)
{
	struct Case
	{
		ModuleManual manual;
		uint8 byte;
		std::optional<int32> speed;
	};
	const Case cases[] = {
	    {ModuleManual::Legacy, 0x67, 19200},  {ModuleManual::Legacy, 0x22, 57600},
	    {ModuleManual::Legacy, 0x10, 115200}, {ModuleManual::Legacy, 0xCF, 9600},
	    {ModuleManual::Current, 0x67, 9600},  {ModuleManual::Current, 51, 19200},
	    {ModuleManual::Current, 16, 57600},   {ModuleManual::Current, 8, 115200},
	    {ModuleManual::Legacy, 8, {}},        {ModuleManual::Current, 0x44, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(module_manual_name(c.manual)) + " " + std::to_string(c.byte));
		CModuleScreen screen(20, 2);
		CModuleParser parser(screen, kDefaultModuleModel, {c.manual, 0x21});
		for (uint8 byte : {uint8(0xFE), uint8(0x39), c.byte})
			parser.Feed(byte);
		EXPECT_EQ(parser.TakeSpeedChange(), c.speed);
		EXPECT_EQ(parser.TakeSpeedChange(), std::nullopt);
		module_stats stats;
		parser.AddCounts(stats);
		EXPECT_EQ(stats.out_of_range, c.speed ? 0u : 1u);
		for (uint8 byte : {uint8(0xFE), uint8(0x36)})
			parser.Feed(byte);
		EXPECT_EQ(parser.TakeAnswers(), std::vector<uint8>{0x21});
	}
}
