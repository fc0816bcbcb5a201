// SPDX-License-Identifier: GPL-2.0-or-later

#include <TerminalText.h>

#include <gtest/gtest.h>

TEST(TerminalTextTest, EveryControlCharacterBecomesAQuestionMark)
{
	struct Case
	{
		std::string text;
		std::string safe;
	};
	const Case cases[] = {
	    // OSC 0 sets the window's title, OSC 52 fills the clipboard, CSI moves the cursor.
	    {"a\033]0;owned\007b", "a?]0;owned?b"},
	    {"\033]52;c;cm0gLXJmIH4K\033\\", "?]52;c;cm0gLXJmIH4K?\\"},
	    {"\033[2J\033[H", "?[2J?[H"},
	    // Every C0 byte, DEL, and a line break in a title or a name.
	    {std::string("\0\x01\x1F", 3) + "\x7F", "????"},
	    {"one\ntwo\rthree\tfour", "one?two?three?four"},
	    // C1 controls, as UTF-8 (CSI U+009B, OSC U+009D) and as single Latin-1 bytes.
	    {"\xC2\x9B"
	     "2J\xC2\x9D"
	     "0;x\xC2\x9C",
	     "?2J?0;x?"},
	    {"\x9B"
	     "2J\x9D"
	     "0;x",
	     "?2J?0;x"},
	    // Printable text is kept, UTF-8 as it is and Latin-1 written as UTF-8.
	    {"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5 ~",
	     "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5 ~"},
	    {"Caf\xE9 \xA0", "Caf\xC3\xA9 \xC2\xA0"},
	    // A cut or overlong sequence is Latin-1 letters, never a hidden control.
	    {"\xC0\x9B", "\xC3\x80?"},
	    {"x\xE2\x82", "x\xC3\xA2?"},
	};
	for (const Case& test : cases)
		EXPECT_EQ(terminal_text(test.text), test.safe) << test.text;
}

TEST(TerminalTextTest, LineBreaksAreKeptOnlyWhenAsked)
{
	EXPECT_EQ(terminal_text("Can't open 'x\033[1m'\nReason: gone", line_breaks::kept),
	          "Can't open 'x?[1m'\nReason: gone");
	EXPECT_EQ(terminal_text("a\nb\r\n", line_breaks::kept), "a\nb?\n");
	EXPECT_EQ(terminal_text("a\nb"), "a?b");
}
