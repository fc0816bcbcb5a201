// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The classic desktop look shared by the controls: bevelled faces in greys derived from the
// panel colour, a dark default-button frame, and the keyboard-focus mark in the navigation
// colour. Each function leaves the view's colours and pen as it found them.

#include <View.h>

namespace glowbar_interface {

rgb_color button_face_color(bool pressed, bool enabled);
void draw_button_face(BView* view, BRect face, bool pressed, bool enabled);
void draw_default_frame(BView* view, BRect frame);
// A sunken white box with a border, as for check boxes.
void draw_sunken_box(BView* view, BRect box, bool enabled);
void draw_check_mark(BView* view, BRect box, bool enabled);
// The line under a focused control's label, from x to x + width at height y.
void draw_focus_underline(BView* view, float x, float y, float width);
void draw_focus_frame(BView* view, BRect frame);
void draw_menu_arrow(BView* view, BPoint tip, bool enabled);

// Keeps a view's colours and pen size for the length of a drawing step.
class CDrawingStateSaver
{
public:
	explicit CDrawingStateSaver(BView* view);
	~CDrawingStateSaver();

private:
	BView* fView;
	rgb_color fHigh;
	rgb_color fLow;
	float fPenSize;
};

} // namespace glowbar_interface
