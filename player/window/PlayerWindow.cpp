// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerWindow.h"

#include <player/window/MessageTicker.h>
#include <player/window/PlayerSettings.h>
#include <player/window/ProgressBar.h>
#include <player/window/TitleView.h>

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ModulePicture.h>
#include <mtxorb/view/ModuleView.h>

#include <Button.h>
#include <MessageFilter.h>
#include <Screen.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kTitle = "Glowbar Player";
const char* const kPauseLabel = "Pause";
const char* const kPlayLabel = "Play";

constexpr float kMargin = 10;
constexpr float kSpacing = 6;
// A 40-column module at four pixels a dot would not fit a small screen.
constexpr float kMaxPictureWidth = 800;
constexpr float kMinPictureHeight = 30;
constexpr float kScreenInset = 40;

// The player's keys, whichever view has the focus; other keys and shortcuts go on as usual.
class CPlayerKeyFilter : public BMessageFilter
{
public:
	explicit CPlayerKeyFilter(IPlayerControls& controls)
	    : BMessageFilter(B_KEY_DOWN), fControls(controls)
	{
	}

	filter_result Filter(BMessage* message, BHandler**) override
	{
		const char* bytes = NULL;
		int32 modifiers = 0;
		message->FindInt32("modifiers", &modifiers);
		if (message->FindString("bytes", &bytes) != B_OK || strlen(bytes) != 1 ||
		    (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0)
			return B_DISPATCH_MESSAGE;
		return handle_player_key(fControls, bytes[0]) ? B_SKIP_MESSAGE : B_DISPATCH_MESSAGE;
	}

private:
	IPlayerControls& fControls;
};

BButton* make_button(BPoint leftTop, const char* name, const char* label, uint32 what,
                     float minWidth = 0)
{
	BButton* button = new BButton(BRect(0, 0, 10, 10), name, label, new BMessage(what),
	                              B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	float width, height;
	button->GetPreferredSize(&width, &height);
	button->ResizeTo(std::max(width, minWidth), height);
	button->MoveTo(leftTop);
	return button;
}

} // namespace

CPlayerWindow::CPlayerWindow(IPlayerControls& controls, const CPlayerState& state,
                             const CModuleEmulator* emulator)
    : BWindow(BRect(100, 100, 499, 299), kTitle, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
              B_NOT_ZOOMABLE),
      fControls(controls), fState(state), fEmulator(emulator)
{
	LayOut();
	MoveToSavedFrame();
	AddCommonFilter(new CPlayerKeyFilter(controls));
	Refresh();
	fTicker = std::make_unique<CMessageTicker>(BMessenger(this), kMsgRefresh, kRefreshInterval);
}

void CPlayerWindow::LayOut()
{
	// Top down: the picture, the title, the progress, the buttons. The row of buttons decides
	// the least width; the window's natural width is the wider of the row and the picture.
	float top = kMargin;
	float pictureWidth = 0;
	float pictureHeight = 0;
	if (fEmulator != NULL) {
		fModuleView =
		    new CModuleView(BRect(0, 0, 10, 10), "lcd", B_FOLLOW_ALL, fEmulator->Screen());
		fModuleView->GetPreferredSize(&pictureWidth, &pictureHeight);
		if (pictureWidth > kMaxPictureWidth) {
			pictureHeight =
			    std::round((pictureHeight + 1) * kMaxPictureWidth / (pictureWidth + 1)) - 1;
			pictureWidth = kMaxPictureWidth - 1;
		}
		fModuleView->MoveTo(kMargin, top);
		top += pictureHeight + 1 + kSpacing;
	}

	fTitleView =
	    new CTitleView(BRect(0, 0, 10, 10), "title", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fProgressBar =
	    new CProgressBar(BRect(0, 0, 10, 10), "progress", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	float titleHeight, progressHeight;
	fTitleView->GetPreferredSize(NULL, &titleHeight);
	fProgressBar->GetPreferredSize(NULL, &progressHeight);
	const float titleTop = top;
	const float progressTop = titleTop + titleHeight + 1 + 2;
	const float buttonsTop = progressTop + progressHeight + 1 + kSpacing;
	std::vector<BButton*> buttons;
	float buttonHeight;
	const float rowWidth = AddButtons(buttonsTop, buttons, &buttonHeight);

	const float contentWidth = std::max(pictureWidth + (fModuleView != NULL ? 1 : 0), rowWidth);
	fTitleView->ResizeTo(contentWidth - 1, titleHeight);
	fTitleView->MoveTo(kMargin, titleTop);
	fProgressBar->ResizeTo(contentWidth - 1, progressHeight);
	fProgressBar->MoveTo(kMargin, progressTop);
	// A narrow module sits in the middle; the picture keeps its shape in any case.
	if (fModuleView != NULL)
		fModuleView->ResizeTo(contentWidth - 1, pictureHeight);

	// Laid out for the natural size; the views follow any size from here on.
	const float height = buttonsTop + buttonHeight + 1 + kMargin - 1;
	ResizeTo(contentWidth + 2 * kMargin - 1, height);
	if (fModuleView != NULL)
		AddChild(fModuleView);
	AddChild(fTitleView);
	AddChild(fProgressBar);
	for (BButton* button : buttons)
		AddChild(button);

	// Every button whole, and a strip of the LCD.
	const float leastHeight =
	    height - (fModuleView != NULL ? std::max(pictureHeight + 1 - kMinPictureHeight, 0.0f) : 0);
	SetSizeLimits(rowWidth + 2 * kMargin - 1, B_MAX_WINDOW_SIZE, leastHeight, B_MAX_WINDOW_SIZE);
}

float CPlayerWindow::AddButtons(float top, std::vector<BButton*>& buttons, float* height)
{
	// The play button is wide enough for either of its labels.
	BButton* probe = new BButton(BRect(0, 0, 10, 10), NULL, kPauseLabel, NULL);
	float pauseWidth, playWidth;
	probe->GetPreferredSize(&pauseWidth, height);
	probe->SetLabel(kPlayLabel);
	probe->GetPreferredSize(&playWidth, NULL);
	delete probe;

	float left = kMargin;
	auto add = [&](const char* name, const char* label, uint32 what, float minWidth = 0) {
		BButton* button = make_button(BPoint(left, top), name, label, what, minWidth);
		left = button->Frame().right + 1 + kSpacing;
		buttons.push_back(button);
		return button;
	};
	fPlayButton = add("play", kPauseLabel, kMsgPlayPause, std::max(pauseWidth, playWidth));
	fNextButton = add("next", "Next", kMsgNext);
	add("prefs", "Preferences\xe2\x80\xa6", kMsgPrefs)->SetEnabled(fControls.CanShowPrefs());
	BButton* about = add("about", "About\xe2\x80\xa6", kMsgAbout);
	return about->Frame().right + 1 - kMargin;
}

void CPlayerWindow::MoveToSavedFrame()
{
	// Away from the middle, where the add-on's dialogs open: the LCD stays in sight while
	// they are used.
	const BRect screen = BScreen(this).Frame();
	BRect frame = Frame().OffsetToCopy(screen.left + kScreenInset, screen.top + kScreenInset);
	// Where the user left it, fitted to the screen; the size limits keep every control whole in
	// a frame saved smaller.
	CPlayerSettings settings;
	if (settings.Read() == B_OK)
		settings.FitWindowFrame(screen, &frame);
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
}

CPlayerWindow::~CPlayerWindow()
{
	// Stopped before the views it makes refresh go.
	fTicker.reset();
}

void CPlayerWindow::Close(const BMessenger& window)
{
	if (!window.LockTarget())
		return;
	BLooper* looper = NULL;
	window.Target(&looper);
	if (looper != NULL)
		looper->Quit();
}

void CPlayerWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgRefresh:
		fTicker->Handled();
		Refresh();
		break;
	case kMsgPlayPause:
		fControls.TogglePause();
		break;
	case kMsgNext:
		fControls.Next();
		break;
	case kMsgPrefs:
		// The add-on's preferences and About box run in threads of the controls' own: neither
		// this window's thread nor the player's may wait for them.
		fControls.ShowPrefs();
		break;
	case kMsgAbout:
		fControls.ShowAbout();
		break;
	default:
		BWindow::MessageReceived(message);
		break;
	}
}

bool CPlayerWindow::QuitRequested()
{
	fControls.Quit();
	return true;
}

void CPlayerWindow::Quit()
{
	CPlayerSettings settings;
	settings.Read();
	settings.fWindowFrame = Frame();
	settings.Write();
	BWindow::Quit();
}

std::string CPlayerWindow::TrackLine(const CPlayerState::Snapshot& state)
{
	if (state.trackCount > 1)
		return std::to_string(state.track) + "/" + std::to_string(state.trackCount) + "  " +
		       state.title;
	return state.title;
}

void CPlayerWindow::Refresh()
{
	if (fModuleView != NULL)
		fModuleView->SetScreen(fEmulator->Screen());
	const CPlayerState::Snapshot state = fState.Get();
	fTitleView->SetText(TrackLine(state));
	fProgressBar->SetProgress(state.elapsed, state.total);
	const char* label = state.paused ? kPlayLabel : kPauseLabel;
	if (strcmp(fPlayButton->Label(), label) != 0)
		fPlayButton->SetLabel(label);
	const bool hasNext = fControls.HasNext();
	if (fNextButton->IsEnabled() != hasNext)
		fNextButton->SetEnabled(hasNext);
}
