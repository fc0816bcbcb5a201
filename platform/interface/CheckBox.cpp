// SPDX-License-Identifier: GPL-2.0-or-later

#include "CheckBox.h"

#include "private/ControlLook.h"

#include <cmath>

using namespace glowbar_interface;

namespace {

const float kBoxSize = 12;
const float kLabelGap = 6;

} // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() {}

BRect BCheckBox::BoxRect() const
{
	float top = std::floor((Bounds().Height() - kBoxSize) / 2);
	return BRect(1, top, 1 + kBoxSize, top + kBoxSize);
}

void BCheckBox::Draw(BRect)
{
	BRect box = BoxRect();
	draw_sunken_box(this, box, IsEnabled());
	if (Value() == B_CONTROL_ON)
		draw_check_mark(this, box.InsetByCopy(2, 2), IsEnabled());

	font_height height;
	GetFontHeight(&height);
	float x = box.right + kLabelGap;
	float y = std::floor((Bounds().Height() - (height.ascent + height.descent)) / 2 +
	                     height.ascent + 0.5f);
	SetHighColor(LabelColor());
	SetLowColor(ViewColor());
	DrawString(Label(), BPoint(x, y));
	if (IsFocus() && IsEnabled())
		draw_focus_underline(this, x, y + 2, StringWidth(Label()));
}

void BCheckBox::MouseDown(BPoint)
{
	if (IsEnabled())
		fTracking = true;
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	if (IsEnabled() && Bounds().Contains(where))
		Toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes > 0 && bytes[0] == B_SPACE)
		Toggle();
	else
		BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::Toggle()
{
	SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
	Invoke();
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = std::ceil(1 + kBoxSize + kLabelGap + StringWidth(Label())) + 2;
	if (height != NULL)
		*height = std::max(std::ceil(fontHeight.ascent + fontHeight.descent) + 4, kBoxSize + 2);
}
