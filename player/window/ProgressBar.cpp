// SPDX-License-Identifier: GPL-2.0-or-later

#include "ProgressBar.h"

#include <player/engine/StatusText.h>

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGap = 6;        // between a time and the bar
constexpr float kBarHeight = 10; // the bar's outside, frame included

const rgb_color kFill = {80, 120, 200, 255};

} // namespace

CProgressBar::CProgressBar(BRect frame, const char* name, uint32 resizingMode)
    : BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS | B_FULL_UPDATE_ON_RESIZE),
      fElapsedText(format_play_time(0)), fTotalText(format_play_time(-1))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

void CProgressBar::SetProgress(bigtime_t elapsed, bigtime_t total)
{
	fElapsed = elapsed;
	fTotal = total;
	std::string elapsedText = format_play_time(elapsed);
	std::string totalText = format_play_time(total);
	const int32 filled = FilledWidth();
	if (elapsedText == fElapsedText && totalText == fTotalText && filled == fFilled)
		return;
	fElapsedText = std::move(elapsedText);
	fTotalText = std::move(totalText);
	fFilled = filled;
	Invalidate();
}

float CProgressBar::Value() const
{
	if (fTotal <= 0)
		return 0;
	return std::clamp(float(double(fElapsed) / double(fTotal)), 0.0f, 1.0f);
}

float CProgressBar::LabelWidth() const
{
	// Wide enough for an hour's track, so the bar keeps its length while the time grows.
	return std::ceil(StringWidth("88:88"));
}

BRect CProgressBar::BarInside() const
{
	const BRect bounds = Bounds();
	const float top = std::floor((bounds.Height() - kBarHeight) / 2);
	BRect bar(LabelWidth() + kGap, top, bounds.right - LabelWidth() - kGap, top + kBarHeight - 1);
	bar.InsetBy(1, 1);
	return bar;
}

int32 CProgressBar::FilledWidth() const
{
	const BRect inside = BarInside();
	if (!inside.IsValid())
		return 0;
	return int32(std::lround(Value() * (inside.IntegerWidth() + 1)));
}

void CProgressBar::Draw(BRect)
{
	const BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	// The text's middle on the bar's middle.
	const float baseline =
	    std::floor((bounds.Height() + 1 - height.ascent - height.descent) / 2 + height.ascent);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	// The times at the view's edges, in line with the title and the buttons; the bar between
	// them keeps its length while they grow.
	DrawString(fElapsedText.c_str(), BPoint(0, baseline));
	DrawString(fTotalText.c_str(),
	           BPoint(bounds.right + 1 - StringWidth(fTotalText.c_str()), baseline));

	const BRect inside = BarInside();
	if (!inside.IsValid())
		return;
	BRect frame = inside;
	frame.InsetBy(-1, -1);
	SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
	StrokeRect(frame);
	SetHighColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	FillRect(inside);
	if (fFilled > 0) {
		SetHighColor(kFill);
		FillRect(BRect(inside.left, inside.top, inside.left + fFilled - 1, inside.bottom));
	}
}

void CProgressBar::FrameResized(float, float)
{
	fFilled = FilledWidth();
	Invalidate();
}

void CProgressBar::GetPreferredSize(float* width, float* height)
{
	font_height font;
	GetFontHeight(&font);
	if (width != NULL)
		*width = 2 * (LabelWidth() + kGap) + 100;
	if (height != NULL)
		*height = std::max(kBarHeight, std::ceil(font.ascent + font.descent)) + 3;
}
