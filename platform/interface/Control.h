// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A view the user operates: a label, a value, enabled or not, and a message it sends to its
// target when invoked. Disabled controls draw greyed and ignore input.

#include <Invoker.h>
#include <View.h>

#include <string>

enum
{
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker
{
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
	         uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	// Takes the parent's view colour; without a target the control sends to its window.
	virtual void AttachedToWindow() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	// Adds "when" (int64, microseconds) and "source" (pointer to this control) to a copy of
	// the message, as every control's message carries them.
	virtual status_t Invoke(BMessage* message = NULL) override;

protected:
	// The label's colour and the face's tint for the enabled state.
	rgb_color LabelColor() const;

private:
	std::string fLabel;
	int32 fValue = B_CONTROL_OFF;
	bool fEnabled = true;
};
