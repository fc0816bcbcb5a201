#pragma once

// A small modal window with a message and up to three buttons. Go() shows it and blocks until
// a button is pressed, answering the button's index; the alert then deletes itself. Without
// a display (GLOWBAR_DISPLAY=none) nobody can press a button: the alert writes its title and
// text to standard error and answers 0 at once.

#include <SupportDefs.h>

class BInvoker;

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
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

class BAlert
{
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = NULL,
	       const char* button2 = NULL, button_width width = B_WIDTH_AS_USUAL,
	       alert_type type = B_INFO_ALERT);

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	// Synchronous: the index of the pressed button (0 to 2).
	int32 Go();
	// Asynchronous: returns at once; the pressed button's index is added to a copy of the
	// invoker's message as the int32 "which" and sent to its target. The alert deletes the
	// invoker when it closes.
	status_t Go(BInvoker* invoker);

private:
	~BAlert();
	void WriteToStandardError() const;

	char* fTitle;
	char* fText;
	char fShortcuts[3];
};
