// SPDX-License-Identifier: GPL-2.0-or-later

#include "DisplaySize.h"

namespace {

// Digits from `text` up to the first non-digit, within [low, high]; `end` is where they stop.
bool parse_count(const char* text, const char*& end, int32 low, int32 high, int32& value)
{
	int32 result = 0;
	end = text;
	for (; *end >= '0' && *end <= '9'; end++) {
		result = result * 10 + (*end - '0');
		// Past the limit already: more digits only make it larger, and must not overflow.
		if (result > high)
			return false;
	}
	if (end == text || result < low)
		return false;
	value = result;
	return true;
}

} // namespace

bool parse_size(const char* text, int32 maxWidth, int32 maxHeight, int32& width, int32& height)
{
	if (text == nullptr)
		return false;
	int32 parsedWidth, parsedHeight;
	const char* end;
	if (!parse_count(text, end, 1, maxWidth, parsedWidth) || (*end != 'x' && *end != 'X'))
		return false;
	if (!parse_count(end + 1, end, 1, maxHeight, parsedHeight) || *end != '\0')
		return false;
	width = parsedWidth;
	height = parsedHeight;
	return true;
}

bool parse_display_size(const char* text, int32& columns, int32& rows)
{
	static_assert(kMinModuleColumns == 1 && kMinModuleRows == 1);
	return parse_size(text, kMaxModuleColumns, kMaxModuleRows, columns, rows);
}
