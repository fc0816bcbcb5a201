// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <addon/dialog/FlickerFreeButton.h>

// An unlabelled button showing a round "?" mark, coloured by its state.
class CHelpButton : public CFlickerFreeButton
{
public:
	CHelpButton(BRect frame, const char* name, BMessage* message, uint32 resizingMode,
	            uint32 flags);
	virtual ~CHelpButton();

	virtual void Draw(BRect updateRect);
	// A square whose side is the current font's ascent plus descent plus 12.
	virtual void GetPreferredSize(float* width, float* height);

	// The bold plain font the mark is drawn in.
	void SetDrawFont();
};
