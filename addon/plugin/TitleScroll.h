// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The scroll state of the song title on the top row: a title wider than the display moves back
// and forth one character a step, at most one step per interval; a title of another length
// starts again from its first character at once.

#include <SupportDefs.h>

class CTitleScroll
{
public:
	CTitleScroll();

	// The offset to draw a title of `length` characters from, or -1 when no step is due yet.
	int32 Begin(int32 length, bigtime_t now, bigtime_t interval);
	// Ends the step begun for the same title: moves a title wider than `width` one character.
	void End(int32 length, int32 width, bigtime_t now);

private:
	int32 fOffset;
	bool fForward;
	int32 fLastLength;
	bigtime_t fLastTime;
};
