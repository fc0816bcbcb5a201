// SPDX-License-Identifier: GPL-2.0-or-later

#include "TerminalText.h"

#include "Utf8.h"

// Decodes each character and encodes it again, so a stray byte such as 0x9B is judged as the
// Latin-1 control it stands for and becomes '?'.
std::string terminal_text(std::string_view text, line_breaks breaks)
{
	std::string safe;
	safe.reserve(text.size());
	for (size_t at = 0; at < text.size();) {
		const char32_t character = next_utf8_character(text, at);
		const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
		if (character == '\n' && breaks == line_breaks::kept)
			safe += '\n';
		else if (control)
			safe += '?';
		else
			append_utf8(safe, character);
	}
	return safe;
}
