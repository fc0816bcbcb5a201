// SPDX-License-Identifier: GPL-2.0-or-later

#include "Button.h"

#include "Window.h"
#include "private/ControlLook.h"

#include <cmath>

using namespace glowbar_interface;

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() {}

void BButton::Draw(BRect)
{
	BRect face = Bounds();
	if (fDrawAsDefault) {
		draw_default_frame(this, face);
		face.InsetBy(3, 3);
	}
	bool pressed = Value() == B_CONTROL_ON;
	draw_button_face(this, face, pressed, IsEnabled());

	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(Label());
	float x = std::floor(face.left + (face.Width() - width) / 2 + 0.5f);
	float y = std::floor(face.top + (face.Height() - (height.ascent + height.descent)) / 2 +
	                     height.ascent + 0.5f);
	if (pressed) {
		x += 1;
		y += 1;
	}
	SetHighColor(LabelColor());
	SetLowColor(button_face_color(pressed, IsEnabled()));
	DrawString(Label(), BPoint(x, y));
	if (IsFocus() && IsEnabled())
		draw_focus_underline(this, x, y + 2, width);
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	fTracking = true;
	SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fTracking)
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	SetValue(B_CONTROL_OFF);
	if (IsEnabled() && Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes > 0 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER))
		Invoke();
	else
		BControl::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	float extra = fDrawAsDefault ? 6 : 0;
	if (width != NULL)
		*width = std::ceil(StringWidth(Label())) + 20 + extra;
	if (height != NULL)
		*height = std::ceil(fontHeight.ascent + fontHeight.descent) + 10 + extra;
}

void BButton::MakeDefault(bool flag)
{
	BWindow* window = Window();
	if (flag != fDrawAsDefault) {
		fDrawAsDefault = flag;
		if (flag) {
			ResizeBy(6, 6);
			MoveBy(-3, -3);
		} else {
			MoveBy(3, 3);
			ResizeBy(-6, -6);
		}
		Invalidate();
	}
	if (window == NULL)
		return;
	if (flag && window->DefaultButton() != this)
		window->SetDefaultButton(this);
	else if (!flag && window->DefaultButton() == this)
		window->SetDefaultButton(NULL);
}
