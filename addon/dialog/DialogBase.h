// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <View.h>

class CFlickerFreeButton;
class CHelpButton;

enum
{
	MSG_DIALOG_OK = 'mOK ',
	MSG_DIALOG_CANCEL = 'mCAN',
	MSG_DIALOG_HELP = 'mHLP',
};

// The base of the add-on's dialog views: OK, Cancel and an optional Help button along the
// bottom edge, Enter for OK, Esc for Cancel from any focused view, and closing the window.
// A subclass puts its controls in ClientRect() and overrides Ok (true closes the window).
class CDialogBase : public BView
{
public:
	// NULL labels give "OK" and "Cancel"; B_FRAME_EVENTS is always added to flags. The
	// buttons exist, sized and added as children, when the constructor returns.
	CDialogBase(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	            const char* okLabel, const char* cancelLabel, bool withHelp);
	virtual ~CDialogBase();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void FrameResized(float width, float height);
	// The button row with its margins.
	virtual void GetPreferredSize(float* width, float* height);

	// The area above the button row, full width, for the subclass's own controls.
	virtual BRect ClientRect();
	virtual bool Ok();
	virtual void Cancel();
	virtual void EnableOkButton(bool enabled);

	// A page below the "doc" folder; enables the Help button. help must not be NULL.
	void SetHelpID(const char* help);

private:
	void QuitWindow();

	CFlickerFreeButton* fOkButton;
	CFlickerFreeButton* fCancelButton;
	CHelpButton* fHelpButton; // NULL without help
	char* fHelpID;            // owned copy; NULL until SetHelpID
};
