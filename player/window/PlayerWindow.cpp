#include "PlayerWindow.h"

#include "MessageTicker.h"
#include "PlayerSettings.h"
#include "ProgressBar.h"
#include "TitleView.h"

#include <ModuleEmulator.h>
#include <ModulePicture.h>
#include <ModuleView.h>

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
	float top = kMargin;
	float pictureWidth = 0;
	if (emulator != NULL) {
		fModuleView = new CModuleView(BRect(0, 0, 10, 10), "lcd", B_FOLLOW_ALL, emulator->Screen());
		float width, height;
		fModuleView->GetPreferredSize(&width, &height);
		if (width > kMaxPictureWidth) {
			height = std::round((height + 1) * kMaxPictureWidth / (width + 1)) - 1;
			width = kMaxPictureWidth - 1;
		}
		fModuleView->ResizeTo(width, height);
		fModuleView->MoveTo(kMargin, top);
		pictureWidth = width + 1;
		top += height + 1 + kSpacing;
	}

	// The buttons first: the row's width decides the window's least width.
	float buttonsTop = 0;
	BButton* probe = new BButton(BRect(0, 0, 10, 10), NULL, kPauseLabel, NULL);
	float pauseWidth, buttonHeight;
	probe->GetPreferredSize(&pauseWidth, &buttonHeight);
	probe->SetLabel(kPlayLabel);
	float playWidth;
	probe->GetPreferredSize(&playWidth, NULL);
	delete probe;

	fTitleView =
	    new CTitleView(BRect(0, 0, 10, 10), "title", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fProgressBar =
	    new CProgressBar(BRect(0, 0, 10, 10), "progress", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	float titleHeight, progressHeight;
	fTitleView->GetPreferredSize(NULL, &titleHeight);
	fProgressBar->GetPreferredSize(NULL, &progressHeight);
	const float progressTop = top + titleHeight + 1 + 2;
	buttonsTop = progressTop + progressHeight + 1 + kSpacing;

	float left = kMargin;
	fPlayButton = make_button(BPoint(left, buttonsTop), "play", kPauseLabel, kMsgPlayPause,
	                          std::max(pauseWidth, playWidth));
	left = fPlayButton->Frame().right + 1 + kSpacing;
	BButton* next = make_button(BPoint(left, buttonsTop), "next", "Next", kMsgNext);
	left = next->Frame().right + 1 + kSpacing;
	BButton* prefs =
	    make_button(BPoint(left, buttonsTop), "prefs", "Preferences\xe2\x80\xa6", kMsgPrefs);
	prefs->SetEnabled(controls.CanShowPrefs());
	left = prefs->Frame().right + 1 + kSpacing;
	BButton* about = make_button(BPoint(left, buttonsTop), "about", "About\xe2\x80\xa6", kMsgAbout);
	const float rowWidth = about->Frame().right + 1 - kMargin;

	const float contentWidth = std::max(pictureWidth, rowWidth);
	fTitleView->ResizeTo(contentWidth - 1, titleHeight);
	fTitleView->MoveTo(kMargin, top);
	fProgressBar->ResizeTo(contentWidth - 1, progressHeight);
	fProgressBar->MoveTo(kMargin, progressTop);
	if (fModuleView != NULL && pictureWidth < contentWidth) {
		// A narrow module sits in the middle; the picture keeps its shape in any case.
		fModuleView->ResizeTo(contentWidth - 1, fModuleView->Bounds().Height());
	}

	// Laid out for the natural size; the views follow any size from here on.
	const float width = contentWidth + 2 * kMargin - 1;
	const float height = buttonsTop + buttonHeight + 1 + kMargin - 1;
	ResizeTo(width, height);
	if (fModuleView != NULL)
		AddChild(fModuleView);
	for (BView* view : {(BView*)fTitleView, (BView*)fProgressBar, (BView*)fPlayButton, (BView*)next,
	                    (BView*)prefs, (BView*)about})
		AddChild(view);

	// Where the user left it, no smaller than its controls need and not off the screen.
	const BRect screen = BScreen(this).Frame();
	CPlayerSettings settings;
	BRect frame = Frame();
	// Away from the middle, where the add-on's dialogs open: the LCD stays in sight while
	// they are used.
	frame.OffsetTo(screen.left + kScreenInset, screen.top + kScreenInset);
	if (settings.Read() == B_OK && settings.fWindowFrame.IsValid()) {
		const float minHeight =
		    height -
		    (fModuleView != NULL ? fModuleView->Bounds().Height() + 1 - kMinPictureHeight : 0);
		BRect saved = settings.fWindowFrame;
		saved.right = saved.left + std::max(saved.Width(), rowWidth + 2 * kMargin - 1);
		saved.bottom = saved.top + std::max(saved.Height(), minHeight);
		if (saved.Intersects(screen))
			frame = saved;
	}
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());

	AddCommonFilter(new CPlayerKeyFilter(controls));
	Refresh();
	fTicker = std::make_unique<CMessageTicker>(BMessenger(this), kMsgRefresh, kRefreshInterval);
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
}
