#include "ScreenText.h"

std::string render_text(const CModuleScreen& screen)
{
	std::string text;
	text.reserve(size_t((screen.Columns() + 1) * screen.Rows()));
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			uint8 code = screen.CodeAt(column, row);
			if (code < 0x10)
				text += char('0' + (code & 7));
			else if (code >= 0x20 && code <= 0x7E)
				text += char(code);
			else
				text += '#';
		}
		text += '\n';
	}
	return text;
}
