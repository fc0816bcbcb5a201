// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A small modal window with a message and up to three buttons, the last of them the default.
// Go() shows it and blocks until a button is pressed, answering the button's index (or -1
// when the alert closed without an answer); the alert then deletes itself. Without a
// display (GLOWBAR_DISPLAY=none) nobody can press a button: Go() writes the title and the text
// to standard error ("title: text") and answers 0 at once.

#include <Window.h>

#include <memory>

class BButton;
class BInvoker;
class BTextView;

namespace glowbar_interface {
class CAlertAnswer;
}

enum alert_type
{
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_width
{
	B_WIDTH_AS_USUAL = 0, // each button its label's width, at least 75
	B_WIDTH_FROM_WIDEST,  // every button as wide as the widest
	B_WIDTH_FROM_LABEL    // each button just its label's width
};

class BAlert : public BWindow
{
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = NULL,
	       const char* button2 = NULL, button_width width = B_WIDTH_AS_USUAL,
	       alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	// A key that presses the button, as a click would.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	int32 Go();
	// Returns at once; the pressed button's index is added to a copy of the invoker's message
	// as the int32 "which" and sent to its target. The alert deletes the invoker.
	status_t Go(BInvoker* invoker);

	virtual void MessageReceived(BMessage* message) override;

	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const { return fButtonCount; }
	BTextView* TextView() const { return fTextView; }
	alert_type Type() const { return fType; }

private:
	friend class CAlertShortcutFilter;

	void WriteToStandardError() const;

	BTextView* fTextView;
	BButton* fButtons[3] = {NULL, NULL, NULL};
	int32 fButtonCount = 0;
	char fShortcuts[3] = {0, 0, 0};
	alert_type fType;
	BInvoker* fInvoker = NULL;
	std::shared_ptr<glowbar_interface::CAlertAnswer> fAnswer;
};
