// SPDX-License-Identifier: GPL-2.0-or-later

#include "DialogBase.h"

#include <addon/dialog/Color.h>
#include <addon/dialog/EscapeMessageFilter.h>
#include <addon/dialog/FlickerFreeButton.h>
#include <addon/dialog/HelpButton.h>
#include <addon/dialog/HelpPages.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr float kMargin = 10;
constexpr float kMinButtonWidth = 80;
constexpr float kMinButtonHeight = 20;
// The default button's frame is drawn outside its bounds; shifting it keeps the margins even.
constexpr float kDefaultButtonShift = 3;

constexpr uint32 kButtonResizing = B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM;
constexpr uint32 kButtonFlags = B_WILL_DRAW | B_NAVIGABLE;

} // namespace

CDialogBase::CDialogBase(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
                         const char* okLabel, const char* cancelLabel, bool withHelp)
    : BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
      fOkButton(new CFlickerFreeButton(BRect(0, 0, 5, 5), "OkButton",
                                       okLabel != NULL ? okLabel : "OK",
                                       new BMessage(MSG_DIALOG_OK), kButtonResizing, kButtonFlags)),
      fCancelButton(new CFlickerFreeButton(
          BRect(0, 0, 5, 5), "CancelButton", cancelLabel != NULL ? cancelLabel : "Cancel",
          new BMessage(MSG_DIALOG_CANCEL), kButtonResizing, kButtonFlags)),
      fHelpButton(NULL), fHelpID(NULL)
{
	float okWidth, okHeight, cancelWidth, cancelHeight;
	fOkButton->GetPreferredSize(&okWidth, &okHeight);
	fCancelButton->GetPreferredSize(&cancelWidth, &cancelHeight);
	const float width = std::max({kMinButtonWidth, okWidth, cancelWidth});
	const float height = std::max({kMinButtonHeight, okHeight, cancelHeight});
	fOkButton->ResizeTo(width, height);
	fCancelButton->ResizeTo(width, height);
	AddChild(fOkButton);
	AddChild(fCancelButton);

	if (withHelp) {
		fHelpButton =
		    new CHelpButton(BRect(0, 0, 5, 5), "HelpButton", new BMessage(MSG_DIALOG_HELP),
		                    B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, kButtonFlags);
		float helpWidth, helpHeight;
		fHelpButton->GetPreferredSize(&helpWidth, &helpHeight);
		fHelpButton->ResizeTo(helpWidth, helpHeight);
		fHelpButton->SetEnabled(false);
		AddChild(fHelpButton);
	}
}

CDialogBase::~CDialogBase()
{
	delete[] fHelpID;
}

void CDialogBase::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(CColor::BeBackgroundGray);
	fOkButton->SetTarget(this);
	fCancelButton->SetTarget(this);
	if (fHelpButton != NULL)
		fHelpButton->SetTarget(this);
	const BRect bounds = Bounds();
	FrameResized(bounds.Width(), bounds.Height());
	Window()->AddCommonFilter(new CEscapeMessageFilter(this));
	Window()->SetDefaultButton(fOkButton);
}

void CDialogBase::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);

	const BRect cancelBounds = fCancelButton->Bounds();
	const float buttonWidth = cancelBounds.Width();
	const float buttonHeight = cancelBounds.Height();
	const float top = height - kMargin - buttonHeight;

	BPoint okCorner(width - kMargin - buttonWidth, top);
	if (fOkButton->IsDefault())
		okCorner -= BPoint(kDefaultButtonShift, kDefaultButtonShift);
	fOkButton->MoveTo(okCorner);
	fCancelButton->MoveTo(width - 2 * kMargin - 2 * buttonWidth, top);
	if (fHelpButton != NULL)
		fHelpButton->MoveTo(kMargin, top);
}

void CDialogBase::GetPreferredSize(float* width, float* height)
{
	const BRect cancelBounds = fCancelButton->Bounds();
	if (width != NULL) {
		*width = 2 * cancelBounds.Width() + 3 * kMargin;
		if (fHelpButton != NULL)
			*width += fHelpButton->Bounds().Width() + kMargin;
	}
	if (height != NULL)
		*height = cancelBounds.Height() + 2 * kMargin;
}

BRect CDialogBase::ClientRect()
{
	const BRect bounds = Bounds();
	return BRect(0, 0, bounds.Width(),
	             bounds.Height() - 2 * kMargin - fCancelButton->Bounds().Height());
}

bool CDialogBase::Ok()
{
	return true;
}

void CDialogBase::Cancel() {}

void CDialogBase::EnableOkButton(bool enabled)
{
	fOkButton->SetEnabled(enabled);
}

void CDialogBase::SetHelpID(const char* help)
{
	delete[] fHelpID;
	const size_t size = strlen(help) + 1;
	fHelpID = new char[size];
	memcpy(fHelpID, help, size);
	if (fHelpButton != NULL)
		fHelpButton->SetEnabled(true);
}

void CDialogBase::MessageReceived(BMessage* message)
{
	// Anything else is dropped, not passed on to BView.
	switch (message->what) {
	case MSG_DIALOG_OK:
		if (Ok())
			QuitWindow();
		break;
	case MSG_DIALOG_CANCEL:
		Cancel();
		QuitWindow();
		break;
	case MSG_DIALOG_HELP:
		if (fHelpID != NULL)
			show_help(fHelpID);
		break;
	}
}

void CDialogBase::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes[0] == B_ESCAPE) {
		Cancel();
		QuitWindow();
	} else
		BView::KeyDown(bytes, numBytes);
}

void CDialogBase::QuitWindow()
{
	// Posted, not handled in place, so Ok and Cancel finish before the window starts to quit.
	Window()->PostMessage(B_QUIT_REQUESTED);
}
