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

bool parse_display_size(const char* text, int32& columns, int32& rows)
{
	if (text == nullptr)
		return false;
	int32 parsedColumns, parsedRows;
	const char* end;
	if (!parse_count(text, end, kMinDisplayColumns, kMaxDisplayColumns, parsedColumns) ||
	    (*end != 'x' && *end != 'X'))
		return false;
	if (!parse_count(end + 1, end, kMinDisplayRows, kMaxDisplayRows, parsedRows) || *end != '\0')
		return false;
	columns = parsedColumns;
	rows = parsedRows;
	return true;
}
