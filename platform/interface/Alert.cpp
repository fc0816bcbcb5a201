// SPDX-License-Identifier: GPL-2.0-or-later

#include "Alert.h"

#include "Button.h"
#include "Invoker.h"
#include "Screen.h"
#include "TextView.h"
#include "private/DisplayServer.h"
#include "private/WindowState.h"

#include <AppDefs.h>
#include <Message.h>
#include <MessageFilter.h>
#include <OS.h>
#include <TerminalText.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace glowbar_interface {

// The pressed button, shared by the alert and the thread waiting in Go(): the alert may be
// gone by the time the waiter reads it.
class CAlertAnswer
{
public:
	void Set(int32 which)
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fDone) {
			fWhich = which;
			fDone = true;
			fChanged.notify_all();
		}
	}
	bool Wait(bigtime_t timeout, int32* which)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait_for(lock, std::chrono::microseconds(timeout), [this] { return fDone; });
		*which = fWhich;
		return fDone;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int32 fWhich = -1;  // guarded by fLock
	bool fDone = false; // guarded by fLock
};

} // namespace glowbar_interface

using glowbar_interface::CAlertAnswer;
using glowbar_interface::CDisplayServer;
using glowbar_interface::display_mode;

namespace {

const uint32 kMsgAlertButton = '_ALB';
const float kWidth = 309;
const float kMargin = 10;
const float kIconStripe = 30;
const float kTextLeft = 55;
const float kMinButtonWidth = 75;

rgb_color rgb(uint8 r, uint8 g, uint8 b)
{
	return {r, g, b, 255};
}

// The alert's top view: the icon stripe and icon, the text view and the buttons, laid out
// for its size whenever it changes.
class CAlertView : public BView
{
public:
	CAlertView(BRect frame, alert_type type)
	    : BView(frame, "TAlertView", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
	      fType(type)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	float TextLeft() const { return fType == B_EMPTY_ALERT ? kMargin : kTextLeft; }

	void Layout(float width, float height)
	{
		BTextView* text = dynamic_cast<BTextView*>(FindView("_tv_"));
		float buttonHeight = ButtonFaceHeight();
		float right = width - kMargin;
		for (int32 i = CountChildren() - 1; i >= 0; i--) {
			BButton* button = dynamic_cast<BButton*>(ChildAt(i));
			if (button == NULL)
				continue;
			float inset = button->IsDefault() ? 3 : 0;
			float faceWidth = button->Bounds().Width() - 2 * inset;
			button->MoveTo(right - faceWidth - inset, height - kMargin - buttonHeight - inset);
			right -= faceWidth + kMargin;
		}
		if (text != NULL) {
			text->MoveTo(TextLeft(), kMargin);
			text->ResizeTo(width - kMargin - TextLeft(),
			               std::max(height - 3 * kMargin - buttonHeight, 1.0f));
		}
	}

	float ButtonFaceHeight() const
	{
		for (int32 i = 0; i < CountChildren(); i++) {
			if (BButton* button = dynamic_cast<BButton*>(ChildAt(i)))
				return button->Bounds().Height() - (button->IsDefault() ? 6 : 0);
		}
		return 0;
	}

	void FrameResized(float width, float height) override { Layout(width, height); }

	void GetPreferredSize(float* width, float* height) override
	{
		float buttonsWidth = kMargin;
		for (int32 i = 0; i < CountChildren(); i++) {
			if (BButton* button = dynamic_cast<BButton*>(ChildAt(i)))
				buttonsWidth += button->Bounds().Width() - (button->IsDefault() ? 6 : 0) + kMargin;
		}
		float preferredWidth = std::max(Bounds().Width(), buttonsWidth + TextLeft());
		float textHeight = 0;
		if (BTextView* text = dynamic_cast<BTextView*>(FindView("_tv_")))
			textHeight = text->TextHeight(0, text->CountLines() - 1);
		if (fType != B_EMPTY_ALERT)
			textHeight = std::max(textHeight, 32.0f);
		if (width != NULL)
			*width = preferredWidth;
		if (height != NULL)
			*height = std::ceil(kMargin + textHeight + 2 * kMargin + ButtonFaceHeight() + 3);
	}

	void Draw(BRect) override
	{
		if (fType == B_EMPTY_ALERT)
			return;
		SetHighColor(tint_color(ViewColor(), B_DARKEN_1_TINT));
		FillRect(BRect(0, 0, kIconStripe, Bounds().bottom));
		DrawIcon(BRect(18, 6, 49, 37));
	}

private:
	void DrawMark(const char* mark, BRect icon, rgb_color color)
	{
		BFont font(be_bold_font);
		font.SetSize(22);
		SetFont(&font);
		SetHighColor(color);
		font_height height;
		font.GetHeight(&height);
		DrawString(mark, BPoint(icon.left + (icon.Width() - font.StringWidth(mark)) / 2 + 0.5f,
		                        icon.top + (icon.Height() - height.ascent) / 2 + height.ascent));
		SetFont(be_plain_font);
	}

	void DrawIcon(BRect icon)
	{
		SetPenSize(1);
		switch (fType) {
		case B_INFO_ALERT:
			SetHighColor(rgb(40, 90, 200));
			FillEllipse(icon);
			SetHighColor(rgb(0, 0, 0));
			StrokeEllipse(icon);
			DrawMark("i", icon, rgb(255, 255, 255));
			break;
		case B_IDEA_ALERT:
			SetHighColor(rgb(255, 230, 80));
			FillEllipse(icon.InsetByCopy(3, 0).OffsetByCopy(0, -2));
			SetHighColor(rgb(120, 120, 120));
			FillRect(BRect(icon.left + 11, icon.bottom - 6, icon.right - 11, icon.bottom));
			SetHighColor(rgb(0, 0, 0));
			StrokeEllipse(icon.InsetByCopy(3, 0).OffsetByCopy(0, -2));
			break;
		case B_WARNING_ALERT: {
			BPoint top((icon.left + icon.right) / 2, icon.top);
			SetHighColor(rgb(255, 203, 0));
			FillTriangle(top, icon.RightBottom(), icon.LeftBottom());
			SetHighColor(rgb(0, 0, 0));
			StrokeTriangle(top, icon.RightBottom(), icon.LeftBottom());
			DrawMark("!", icon.OffsetByCopy(0, 4), rgb(0, 0, 0));
			break;
		}
		case B_STOP_ALERT:
			SetHighColor(rgb(220, 30, 30));
			FillRoundRect(icon, 9, 9);
			SetHighColor(rgb(0, 0, 0));
			StrokeRoundRect(icon, 9, 9);
			DrawMark("!", icon, rgb(255, 255, 255));
			break;
		case B_EMPTY_ALERT:
			break;
		}
	}

	alert_type fType;
};

} // namespace

// Presses a button when its shortcut key is typed anywhere in the alert.
class CAlertShortcutFilter : public BMessageFilter
{
public:
	explicit CAlertShortcutFilter(BAlert* alert)
	    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fAlert(alert)
	{
	}

	filter_result Filter(BMessage* message, BHandler**) override
	{
		const char* bytes;
		if (message->FindString("bytes", &bytes) != B_OK || bytes[0] == '\0' || bytes[1] != '\0')
			return B_DISPATCH_MESSAGE;
		for (int32 i = 0; i < fAlert->fButtonCount; i++) {
			if (fAlert->fShortcuts[i] != 0 && fAlert->fShortcuts[i] == bytes[0] &&
			    fAlert->fButtons[i]->IsEnabled()) {
				fAlert->fButtons[i]->Invoke();
				return B_SKIP_MESSAGE;
			}
		}
		return B_DISPATCH_MESSAGE;
	}

private:
	BAlert* fAlert;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
               const char* button2, button_width width, alert_type type)
    : BWindow(BRect(0, 0, kWidth, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_CLOSABLE),
      fType(type), fAnswer(std::make_shared<CAlertAnswer>())
{
	CAlertView* content = new CAlertView(Bounds(), type);
	AddChild(content);

	float textLeft = content->TextLeft();
	BRect textFrame(textLeft, kMargin, kWidth - kMargin, 40);
	fTextView =
	    new BTextView(textFrame, "_tv_", textFrame.OffsetToCopy(0, 0), B_FOLLOW_NONE, B_WILL_DRAW);
	fTextView->SetViewColor(content->ViewColor());
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetWordWrap(true);
	fTextView->SetText(text);
	content->AddChild(fTextView);

	const char* labels[3] = {button0 != NULL ? button0 : "OK", button1, button2};
	float widest = 0;
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		BMessage* message = new BMessage(kMsgAlertButton);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(BRect(0, 0, 10, 10), labels[i], labels[i], message);
		float preferredWidth, preferredHeight;
		fButtons[i]->GetPreferredSize(&preferredWidth, &preferredHeight);
		if (width == B_WIDTH_AS_USUAL)
			preferredWidth = std::max(preferredWidth, kMinButtonWidth);
		fButtons[i]->ResizeTo(preferredWidth, preferredHeight);
		widest = std::max(widest, preferredWidth);
		content->AddChild(fButtons[i]);
		fButtons[i]->SetTarget(this);
		fButtonCount++;
	}
	if (width == B_WIDTH_FROM_WIDEST) {
		for (int32 i = 0; i < fButtonCount; i++)
			fButtons[i]->ResizeTo(widest, fButtons[i]->Bounds().Height());
	}
	SetDefaultButton(fButtons[fButtonCount - 1]);
	AddCommonFilter(new CAlertShortcutFilter(this));

	float preferredWidth, preferredHeight;
	content->GetPreferredSize(&preferredWidth, &preferredHeight);
	content->ResizeTo(preferredWidth, preferredHeight);
	content->Layout(preferredWidth, preferredHeight);
	ResizeTo(preferredWidth, preferredHeight);
	BRect screen = BScreen(this).Frame();
	MoveTo(std::floor(screen.left + (screen.Width() - preferredWidth) / 2),
	       std::floor(screen.top + (screen.Height() - preferredHeight) / 3));
}

BAlert::~BAlert()
{
	// Closed without a press: whoever waits learns that no button was chosen.
	fAnswer->Set(-1);
	delete fInvoker;
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : NULL;
}

void BAlert::WriteToStandardError() const
{
	fprintf(stderr, "%s: %s\n", terminal_text(Title()).c_str(),
	        terminal_text(fTextView->Text(), line_breaks::kept).c_str());
}

int32 BAlert::Go()
{
	if (CDisplayServer::Default().Mode() == display_mode::none) {
		WriteToStandardError();
		if (Lock())
			Quit();
		return 0;
	}
	std::shared_ptr<CAlertAnswer> answer = fAnswer;
	// Called from a window's thread, that window keeps drawing while the alert is up.
	BWindow* caller = glowbar_interface::window_of_this_thread();
	Show();
	int32 which;
	while (!answer->Wait(50000, &which)) {
		if (caller != NULL)
			caller->UpdateIfNeeded();
	}
	return which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	if (CDisplayServer::Default().Mode() == display_mode::none) {
		WriteToStandardError();
		if (fInvoker != NULL && fInvoker->Message() != NULL) {
			BMessage answer(*fInvoker->Message());
			answer.AddInt32("which", 0);
			fInvoker->Invoke(&answer);
		}
		if (Lock())
			Quit();
		return B_OK;
	}
	Show();
	return B_OK;
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what != kMsgAlertButton) {
		BWindow::MessageReceived(message);
		return;
	}
	int32 which = 0;
	message->FindInt32("which", &which);
	if (fInvoker != NULL && fInvoker->Message() != NULL) {
		BMessage answer(*fInvoker->Message());
		answer.AddInt32("which", which);
		fInvoker->Invoke(&answer);
	}
	fAnswer->Set(which);
	Quit();
}
