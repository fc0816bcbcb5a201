// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The sizes a character LCD module comes in: no module has more than 40 columns or 4 rows.
// Every program reads a size from its command line through parse_display_size, so that one
// rule holds for all of them.

#include <SupportDefs.h>

enum
{
	kMinModuleColumns = 1,
	kMaxModuleColumns = 40,
	kMinModuleRows = 1,
	kMaxModuleRows = 4,
};

// The rule, for the message that turns a size down.
#define kDisplaySizeRule "1-40 columns by 1-4 rows"

// "WIDTHxHEIGHT" (or "WIDTHXHEIGHT"), both decimal digits only, from 1 to maxWidth and
// maxHeight. Anything else is false and leaves both untouched: a size is never cut to fit.
bool parse_size(const char* text, int32 maxWidth, int32 maxHeight, int32& width, int32& height);

// "COLSxROWS", as parse_size reads it, within the limits above.
bool parse_display_size(const char* text, int32& columns, int32& rows);
