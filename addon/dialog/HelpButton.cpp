// SPDX-License-Identifier: GPL-2.0-or-later

#include "HelpButton.h"

#include <addon/dialog/Color.h>

#include <Font.h>

CHelpButton::CHelpButton(BRect frame, const char* name, BMessage* message, uint32 resizingMode,
                         uint32 flags)
    : CFlickerFreeButton(frame, name, "", message, resizingMode, flags)
{
}

CHelpButton::~CHelpButton() {}

void CHelpButton::SetDrawFont()
{
	BFont font(be_plain_font);
	font.SetFace(B_BOLD_FACE);
	SetFont(&font, B_FONT_ALL);
}

void CHelpButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	const float side = fontHeight.ascent + fontHeight.descent + 12;
	if (width != NULL)
		*width = side;
	if (height != NULL)
		*height = side;
}

void CHelpButton::Draw(BRect updateRect)
{
	// A focus change redraws only the focus frame; the ring must be redrawn whole.
	if (IsFocusChanging()) {
		Invalidate();
		return;
	}

	SetDrawFont();
	CFlickerFreeButton::Draw(updateRect);

	const BRect bounds = Bounds();
	const float width = bounds.right - bounds.left;
	const float height = bounds.bottom - bounds.top;
	const BRect ring(6, 6, width - 6, height - 6);

	const CColor light(200, 200, 200, 255);
	CColor halo;
	CColor mark;
	if (!IsEnabled()) {
		halo = light;
		mark = CColor(128, 128, 128, 255);
	} else if (Value() == B_CONTROL_ON) {
		halo = CColor::White - light;
		mark = CColor::White;
	} else if (IsFocus()) {
		halo = CColor::BeFocusBlue + light;
		mark = CColor::BeFocusBlue;
	} else {
		halo = CColor::Black + light;
		mark = CColor::Black;
	}

	SetHighColor(halo);
	SetPenSize(3);
	StrokeEllipse(ring, B_SOLID_HIGH);
	SetHighColor(mark);
	SetPenSize(0);
	StrokeEllipse(ring, B_SOLID_HIGH);

	font_height fontHeight;
	GetFontHeight(&fontHeight);
	const float x = (width - StringWidth("?")) * 0.5f + 0.5f;
	const float y = (height - fontHeight.ascent) * 0.5f + fontHeight.ascent - 0.5f;
	DrawString("?", BPoint(x, y));
}
