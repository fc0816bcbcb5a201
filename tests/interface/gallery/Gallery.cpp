// SPDX-License-Identifier: GPL-2.0-or-later
// platform-gallery: one window with each control of the interface kit, to try them with the
// mouse and the keyboard on a real display (GLOWBAR_DISPLAY=offscreen runs it unseen).

#include <Alert.h>
#include <Button.h>
#include <CheckBox.h>
#include <Invoker.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <TextView.h>
#include <Window.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

enum
{
	kMsgShowAlert = 'galt',
	kMsgAlertAnswered = 'gans',
	kMsgChecked = 'gchk',
	kMsgSizePicked = 'gsiz',
	kMsgQuit = 'gqut',
};

std::mutex sLock;
std::condition_variable sClosed;
bool sWindowClosed = false; // guarded by sLock

class CGalleryWindow : public BWindow
{
public:
	explicit CGalleryWindow(BRect frame)
	    : BWindow(frame, "Platform gallery", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	              B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		BView* panel = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);

		BPopUpMenu* menu = new BPopUpMenu("<Pick one>");
		const char* sizes[] = {"20x2", "40x2", "20x4", "40x4"};
		for (const char* size : sizes) {
			BMessage* message = new BMessage(kMsgSizePicked);
			message->AddString("size", size);
			menu->AddItem(new BMenuItem(size, message));
		}
		menu->SetTargetForItems(this);
		BMenuField* field = new BMenuField(BRect(10, 10, 220, 30), "size", "Size", menu);
		panel->AddChild(field);

		fCheck = new BCheckBox(BRect(10, 45, 220, 63), "check", "Display song title",
		                       new BMessage(kMsgChecked));
		panel->AddChild(fCheck);
		fCheck->SetTarget(this);

		BButton* alert = new BButton(BRect(10, 80, 110, 104), "alert", "Show alert",
		                             new BMessage(kMsgShowAlert));
		panel->AddChild(alert);
		alert->SetTarget(this);

		BButton* quit =
		    new BButton(BRect(Bounds().right - 90, Bounds().bottom - 34, Bounds().right - 10,
		                      Bounds().bottom - 10),
		                "quit", "Quit", new BMessage(kMsgQuit), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		panel->AddChild(quit);
		quit->SetTarget(this);
		SetDefaultButton(quit);

		BRect statusFrame(10, 115, Bounds().right - 10, 150);
		fStatus = new BTextView(statusFrame, "status", statusFrame.OffsetToCopy(0, 0),
		                        B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
		fStatus->SetViewColor(panel->ViewColor());
		fStatus->MakeEditable(false);
		fStatus->SetText("Tab moves the focus, space presses, Enter quits.");
		panel->AddChild(fStatus);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kMsgShowAlert: {
			BAlert* alert = new BAlert(
			    "Gallery alert", "An alert with three buttons. Esc answers the first one.", "First",
			    "Second", "Third", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			alert->SetShortcut(0, B_ESCAPE);
			alert->Go(new BInvoker(new BMessage(kMsgAlertAnswered), this));
			break;
		}
		case kMsgAlertAnswered: {
			int32 which = -1;
			message->FindInt32("which", &which);
			SetStatus("The alert was answered with button " + std::to_string(which) + ".");
			break;
		}
		case kMsgChecked:
			SetStatus(fCheck->Value() == B_CONTROL_ON ? "Checked." : "Unchecked.");
			break;
		case kMsgSizePicked: {
			const char* size = "";
			message->FindString("size", &size);
			SetStatus(std::string("Picked ") + size + ".");
			break;
		}
		case kMsgQuit:
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
		}
	}

	bool QuitRequested() override
	{
		std::lock_guard<std::mutex> lock(sLock);
		sWindowClosed = true;
		sClosed.notify_all();
		return true;
	}

private:
	void SetStatus(const std::string& text)
	{
		fStatus->SetText(text.c_str());
		printf("%s\n", text.c_str());
		fflush(stdout);
	}

	BCheckBox* fCheck;
	BTextView* fStatus;
};

} // namespace

int main()
{
	BRect screen = BScreen().Frame();
	BRect frame(0, 0, 339, 209);
	frame.OffsetTo((float)(int32)((screen.Width() - frame.Width()) / 2),
	               (float)(int32)((screen.Height() - frame.Height()) / 3));
	CGalleryWindow* window = new CGalleryWindow(frame);
	window->Show();
	std::unique_lock<std::mutex> lock(sLock);
	sClosed.wait(lock, [] { return sWindowClosed; });
	return 0;
}
