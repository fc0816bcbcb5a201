// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/ControlLook.h"

namespace glowbar_interface {

namespace {

rgb_color panel_tint(float tint)
{
	rgb_color color = tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), tint);
	color.alpha = 255;
	return color;
}

} // namespace

CDrawingStateSaver::CDrawingStateSaver(BView* view)
    : fView(view), fHigh(view->HighColor()), fLow(view->LowColor()), fPenSize(view->PenSize())
{
	view->SetPenSize(1);
}

CDrawingStateSaver::~CDrawingStateSaver()
{
	fView->SetHighColor(fHigh);
	fView->SetLowColor(fLow);
	fView->SetPenSize(fPenSize);
}

rgb_color button_face_color(bool pressed, bool enabled)
{
	if (!enabled)
		return panel_tint(B_LIGHTEN_2_TINT);
	return pressed ? panel_tint(B_DARKEN_1_TINT) : panel_tint(B_LIGHTEN_1_TINT);
}

void draw_button_face(BView* view, BRect face, bool pressed, bool enabled)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(button_face_color(pressed, enabled));
	view->FillRect(face);
	view->SetHighColor(enabled ? panel_tint(B_DARKEN_4_TINT) : panel_tint(B_DARKEN_2_TINT));
	view->StrokeRect(face);
	BRect inner = face.InsetByCopy(1, 1);
	if (!inner.IsValid())
		return;
	rgb_color light = pressed ? panel_tint(B_DARKEN_2_TINT) : panel_tint(B_LIGHTEN_MAX_TINT);
	rgb_color dark = pressed ? panel_tint(B_NO_TINT) : panel_tint(B_DARKEN_2_TINT);
	if (!enabled) {
		light = panel_tint(B_LIGHTEN_MAX_TINT);
		dark = panel_tint(B_NO_TINT);
	}
	view->SetHighColor(light);
	view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
	view->StrokeLine(inner.LeftTop(), inner.RightTop());
	view->SetHighColor(dark);
	view->StrokeLine(inner.RightTop() + BPoint(0, 1), inner.RightBottom());
	view->StrokeLine(inner.RightBottom(), inner.LeftBottom() + BPoint(1, 0));
}

void draw_default_frame(BView* view, BRect frame)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(panel_tint(B_DARKEN_1_TINT));
	view->StrokeRect(frame.InsetByCopy(1, 1));
	view->StrokeRect(frame.InsetByCopy(2, 2));
	view->SetHighColor(panel_tint(B_DARKEN_MAX_TINT));
	view->StrokeRoundRect(frame, 2, 2);
}

void draw_sunken_box(BView* view, BRect box, bool enabled)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(enabled ? panel_tint(B_LIGHTEN_MAX_TINT) : panel_tint(B_LIGHTEN_2_TINT));
	view->FillRect(box);
	view->SetHighColor(panel_tint(B_DARKEN_1_TINT));
	view->StrokeLine(box.LeftBottom(), box.LeftTop());
	view->StrokeLine(box.LeftTop(), box.RightTop());
	view->SetHighColor(panel_tint(B_LIGHTEN_MAX_TINT));
	view->StrokeLine(box.RightTop(), box.RightBottom());
	view->StrokeLine(box.RightBottom(), box.LeftBottom());
	BRect inner = box.InsetByCopy(1, 1);
	view->SetHighColor(enabled ? panel_tint(B_DARKEN_4_TINT) : panel_tint(B_DARKEN_2_TINT));
	view->StrokeRect(inner);
}

void draw_check_mark(BView* view, BRect box, bool enabled)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(enabled ? ui_color(B_CONTROL_TEXT_COLOR) : panel_tint(B_DARKEN_2_TINT));
	view->SetPenSize(2);
	float w = box.Width();
	float h = box.Height();
	BPoint start(box.left + w * 0.25f, box.top + h * 0.5f);
	BPoint corner(box.left + w * 0.45f, box.top + h * 0.72f);
	BPoint end(box.left + w * 0.78f, box.top + h * 0.25f);
	view->StrokeLine(start, corner);
	view->StrokeLine(corner, end);
}

void draw_focus_underline(BView* view, float x, float y, float width)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	view->StrokeLine(BPoint(x, y), BPoint(x + width, y));
}

void draw_focus_frame(BView* view, BRect frame)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
	view->StrokeRect(frame);
}

void draw_menu_arrow(BView* view, BPoint tip, bool enabled)
{
	CDrawingStateSaver saver(view);
	view->SetHighColor(enabled ? ui_color(B_CONTROL_TEXT_COLOR) : panel_tint(B_DARKEN_2_TINT));
	view->FillTriangle(tip + BPoint(-3, -3), tip + BPoint(3, -3), tip);
}

} // namespace glowbar_interface
