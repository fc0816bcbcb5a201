// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Text from outside the program (a file's name or tags, a title from the session bus or MPD, a
// port's name) as it may be written to a terminal or a log: a control character there is a
// command (ESC starts the sequences that set the window's title, fill the clipboard or move the
// cursor; a newline starts a new log entry), so every one of them becomes '?'.

#include <string>
#include <string_view>

enum class line_breaks
{
	replaced, // a newline is a control character like any other
	kept      // '\n' is kept: the text is several lines, each made safe
};

// The text read as UTF-8, else Latin-1 byte by byte, written back as UTF-8 with every control
// character (C0, DEL, C1) replaced by '?'.
std::string terminal_text(std::string_view text, line_breaks breaks = line_breaks::replaced);
