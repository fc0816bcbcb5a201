// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A check box: a small sunken box, a check mark in it while the value is B_CONTROL_ON, and
// the label beside it. A click or the space bar toggles it and invokes it.

#include <Control.h>

class BCheckBox : public BControl
{
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BCheckBox();

	virtual void Draw(BRect updateRect) override;
	virtual void MouseDown(BPoint where) override;
	virtual void MouseUp(BPoint where) override;
	virtual void KeyDown(const char* bytes, int32 numBytes) override;
	virtual void GetPreferredSize(float* width, float* height) override;

private:
	BRect BoxRect() const;
	void Toggle();

	bool fTracking = false;
};
