// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes into the module's parser: it must never fail, and the screen must stay a screen.
#include <mtxorb/ModuleParser.h>
#include <mtxorb/ModuleScreen.h>
#include <mtxorb/ScreenText.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
	if (!condition)
		std::abort();
}

void check_screen(const CModuleScreen& screen)
{
	check(screen.Columns() >= 1 && screen.Columns() <= CModuleScreen::kMaxColumns);
	check(screen.Rows() >= 1 && screen.Rows() <= CModuleScreen::kMaxRows);
	// The cursor may wait one place past the line end, never further.
	check(screen.CursorColumn() >= 0 && screen.CursorColumn() <= screen.Columns());
	check(screen.CursorRow() >= 0 && screen.CursorRow() < screen.Rows());
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			for (uint8 dots : screen.DotsAt(column, row))
				check(dots <= 0x1F);
		}
	}
	// One line a row, one character a cell; a combining mark (the font's x-bar is x and a
	// macron) belongs to the character before it.
	size_t characters = 0;
	const std::string text = render_text(screen);
	for (size_t i = 0; i < text.size(); i++) {
		const unsigned char byte = text[i];
		if ((byte & 0xC0) == 0x80)
			continue;
		const bool combiningMark = byte == 0xCC || (byte == 0xCD && i + 1 < text.size() &&
		                                            static_cast<unsigned char>(text[i + 1]) < 0xB0);
		characters += combiningMark ? 0 : 1;
	}
	check(characters == size_t((screen.Columns() + 1) * screen.Rows()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	// The first two bytes choose the size; a 0x00 in the stream after them stands for a flush
	// every so often, so cut commands are exercised too.
	CModuleScreen screen(1 + data[0] % CModuleScreen::kMaxColumns,
	                     1 + data[1] % CModuleScreen::kMaxRows);
	CModuleParser parser(screen);
	for (size_t i = 2; i < size; i++) {
		parser.Feed(data[i]);
		if (data[i] == 0x00 && i % 7 == 0)
			parser.Flush();
		if (i % 64 == 0)
			check_screen(screen);
	}
	parser.TakeAnswers();
	check_screen(screen);
	module_stats stats;
	parser.AddCounts(stats);
	check(stats.bytes == size - 2);
	check(stats.commands + stats.unknown + stats.cut <= stats.bytes);
	return 0;
}
