// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A push button: a bevelled face with its label centred. It looks pressed while the mouse is
// held on it (Value() is B_CONTROL_ON then) and invokes when the mouse is released inside it,
// never outside. The window's default button, which Enter invokes, wears a dark frame of 3
// pixels around its face: making a button the default grows it by 3 pixels on each side.

#include <Control.h>

class BButton : public BControl
{
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void Draw(BRect updateRect) override;
	virtual void MouseDown(BPoint where) override;
	virtual void MouseUp(BPoint where) override;
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	virtual void KeyDown(const char* bytes, int32 numBytes) override;
	// The label's width plus 20 by the font's height plus 10; 6 more each way as default.
	virtual void GetPreferredSize(float* width, float* height) override;

	virtual void MakeDefault(bool flag);
	bool IsDefault() const { return fDrawAsDefault; }

private:
	bool fDrawAsDefault = false;
	bool fTracking = false;
};
