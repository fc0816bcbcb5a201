// SPDX-License-Identifier: GPL-2.0-or-later

#include "TitleView.h"

#include <InterfaceDefs.h>

#include <cmath>

namespace {

const char* const kEllipsis = "\xe2\x80\xa6";

} // namespace

CTitleView::CTitleView(BRect frame, const char* name, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetFont(be_bold_font);
}

void CTitleView::SetText(const std::string& text)
{
	if (text == fText)
		return;
	fText = text;
	Invalidate();
}

std::string CTitleView::ShownText() const
{
	const float room = Bounds().Width() + 1;
	if (StringWidth(fText.c_str()) <= room)
		return fText;
	// Whole characters off the end until the rest and the ellipsis fit.
	std::string shown = fText;
	while (!shown.empty()) {
		size_t cut = shown.size() - 1;
		while (cut > 0 && (uint8(shown[cut]) & 0xC0) == 0x80)
			cut--;
		shown.erase(cut);
		if (StringWidth((shown + kEllipsis).c_str()) <= room)
			break;
	}
	return shown + kEllipsis;
}

void CTitleView::Draw(BRect)
{
	font_height height;
	GetFontHeight(&height);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	DrawString(ShownText().c_str(), BPoint(0, std::ceil(height.ascent)));
}

void CTitleView::FrameResized(float, float)
{
	Invalidate();
}

void CTitleView::GetPreferredSize(float* width, float* height)
{
	font_height font;
	GetFontHeight(&font);
	if (width != NULL)
		*width = StringWidth(fText.c_str());
	if (height != NULL)
		*height = std::ceil(font.ascent + font.descent) + 1;
}
