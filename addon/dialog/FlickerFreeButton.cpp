// SPDX-License-Identifier: GPL-2.0-or-later

#include "FlickerFreeButton.h"

#include <addon/dialog/Color.h>

CFlickerFreeButton::CFlickerFreeButton(BRect frame, const char* name, const char* label,
                                       BMessage* message, uint32 resizingMode, uint32 flags)
    : BButton(frame, name, label, message, resizingMode, flags | B_FRAME_EVENTS),
      fBackgroundColor(CColor::Black)
{
}

CFlickerFreeButton::~CFlickerFreeButton() {}

void CFlickerFreeButton::AttachedToWindow()
{
	// BButton::AttachedToWindow is left out on purpose: the owner sets the target itself.
	if (BView* parent = Parent())
		fBackgroundColor = parent->ViewColor();
	SetViewColor(CColor::Transparent);
}

void CFlickerFreeButton::Draw(BRect updateRect)
{
	SetLowColor(fBackgroundColor);
	StrokeRect(updateRect, B_SOLID_LOW);
	BButton::Draw(updateRect);
}

void CFlickerFreeButton::FrameResized(float width, float height)
{
	// Paint the new area now rather than waiting for the window's update.
	Draw(BRect(0, 0, width, height));
	BButton::FrameResized(width, height);
}
