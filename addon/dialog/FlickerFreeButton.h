// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Button.h>

// A push button that paints its own surroundings instead of letting the window erase its area
// before each redraw, and repaints itself at once when its frame changes size.
class CFlickerFreeButton : public BButton
{
public:
	// B_FRAME_EVENTS is always added to flags.
	CFlickerFreeButton(BRect frame, const char* name, const char* label, BMessage* message,
	                   uint32 resizingMode, uint32 flags);
	virtual ~CFlickerFreeButton();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);

private:
	// The parent's view colour at attachment (black until then), painted along the edge of
	// every update rectangle.
	rgb_color fBackgroundColor;
};
