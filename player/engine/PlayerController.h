// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/Player.h>
#include <player/engine/PlayerControls.h>
#include <player/engine/VisualizationAddOn.h>

#include <atomic>
#include <thread>

// The player's controls as the terminal and windows see them. The add-on's About box blocks
// its caller until it is dismissed, and its preferences open a window, so both run in threads
// of their own, away from the player's thread that renders; one of each at a time.
class CPlayerController : public IPlayerControls
{
public:
	CPlayerController(CPlayer& player, CVisualizationAddOn& addOn, bool displayExists);
	// Waits for the add-on's dialogs to return.
	~CPlayerController() override;

	void TogglePause() override { fPlayer.TogglePause(); }
	void Next() override { fPlayer.Next(); }
	void Previous() override { fPlayer.Previous(); }
	bool HasNext() const override { return fPlayer.HasNext(); }
	void Quit() override { fPlayer.Quit(); }
	bool CanShowPrefs() const override { return fDisplayExists; }
	void ShowPrefs() override;
	void ShowAbout() override;

	// Waits until no dialog call of the add-on runs any more.
	void WaitForDialogs();

private:
	struct DialogThread
	{
		std::thread thread;
		std::atomic<bool> running = false;
	};
	void RunDialog(DialogThread& dialog, bool (CVisualizationAddOn::*show)());

	CPlayer& fPlayer;
	CVisualizationAddOn& fAddOn;
	bool fDisplayExists;
	DialogThread fPrefs;
	DialogThread fAbout;
};
