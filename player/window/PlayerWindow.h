// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/PlayerControls.h>
#include <player/engine/PlayerState.h>

#include <Messenger.h>
#include <Window.h>

#include <memory>
#include <string>
#include <vector>

class BButton;
class CMessageTicker;
class CModuleEmulator;
class CModuleView;
class CProgressBar;
class CTitleView;

// The player's window: the emulated LCD as its module shows it, under it the track's title and
// progress, and buttons for pause, next, the add-on's preferences and its About box. The
// terminal's keys work here too. Its place and size are kept in the player's settings;
// closing it quits the player.
class CPlayerWindow : public BWindow
{
public:
	enum
	{
		kMsgPlayPause = 'plPa',
		kMsgNext = 'plNx',
		kMsgPrefs = 'plPr',
		kMsgAbout = 'plAb',
		kMsgRefresh = 'plRf',
	};
	// The LCD picture and the progress follow the player about thirty times a second.
	static constexpr bigtime_t kRefreshInterval = 33333;

	// emulator: the LCD to show, NULL with a real module (no picture then). The controls, the
	// state and the emulator must outlive the window.
	CPlayerWindow(IPlayerControls& controls, const CPlayerState& state,
	              const CModuleEmulator* emulator);
	~CPlayerWindow() override;

	// Ends a window that may still be open, from any thread but its own, and waits until it
	// is gone; nothing when it has closed already.
	static void Close(const BMessenger& window);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	// Keeps the window's place and size in the player's settings.
	void Quit() override;

	// The line shown above the progress: the title, with its place in the list of tracks.
	static std::string TrackLine(const CPlayerState::Snapshot& state);

private:
	// Makes the views at the window's natural size and sets its least size.
	void LayOut();
	// Makes the buttons in a row at top, left to right into buttons, for LayOut to add after
	// the other views; returns the row's width and the buttons' height.
	float AddButtons(float top, std::vector<BButton*>& buttons, float* height);
	void MoveToSavedFrame();
	void Refresh();

	IPlayerControls& fControls;
	const CPlayerState& fState;
	const CModuleEmulator* fEmulator;
	CModuleView* fModuleView = NULL;
	CTitleView* fTitleView;
	CProgressBar* fProgressBar;
	BButton* fPlayButton;
	BButton* fNextButton; // off while the player follows a source, which has no next track
	std::unique_ptr<CMessageTicker> fTicker;
};
