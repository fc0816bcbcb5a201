// SPDX-License-Identifier: GPL-2.0-or-later

#include "TitleScroll.h"

CTitleScroll::CTitleScroll() : fOffset(0), fForward(true), fLastLength(0), fLastTime(0) {}

int32 CTitleScroll::Begin(int32 length, bigtime_t now, bigtime_t interval)
{
	if (length != fLastLength)
		fOffset = 0;
	else if (now - fLastTime < interval)
		return -1;
	return fOffset;
}

void CTitleScroll::End(int32 length, int32 width, bigtime_t now)
{
	if (length > width) {
		// Each end is shown for one step before the direction turns.
		if ((fForward && fOffset >= length - width) || (!fForward && fOffset <= 0))
			fForward = !fForward;
		fOffset += fForward ? 1 : -1;
	}
	fLastTime = now;
	fLastLength = length;
}
