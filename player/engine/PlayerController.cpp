// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerController.h"

#include <cstdio>

// Runs the add-on's preferences and About calls on threads of their own: an atomic flag turns away
// a second request while the first still runs, and the destructor joins both threads before the
// members they use go.
CPlayerController::CPlayerController(CPlayer& player, CVisualizationAddOn& addOn,
                                     bool displayExists)
    : fPlayer(player), fAddOn(addOn), fDisplayExists(displayExists)
{
}

CPlayerController::~CPlayerController()
{
	WaitForDialogs();
}

void CPlayerController::ShowPrefs()
{
	if (fDisplayExists)
		RunDialog(fPrefs, &CVisualizationAddOn::ShowPrefs);
}

void CPlayerController::ShowAbout()
{
	RunDialog(fAbout, &CVisualizationAddOn::ShowAbout);
}

void CPlayerController::RunDialog(DialogThread& dialog, bool (CVisualizationAddOn::*show)())
{
	if (dialog.running.exchange(true))
		return;
	// A finished call leaves its thread joinable, and assigning over a joinable std::thread
	// terminates the program, so the old one is joined first.
	if (dialog.thread.joinable())
		dialog.thread.join();
	dialog.thread = std::thread([&addOn = fAddOn, &dialog, show] {
		(addOn.*show)();
		dialog.running = false;
	});
}

void CPlayerController::WaitForDialogs()
{
	if (fPrefs.running || fAbout.running)
		fprintf(stderr, "glowbar-player: waiting for the add-on's windows to close\n");
	for (DialogThread* dialog : {&fPrefs, &fAbout})
		if (dialog->thread.joinable())
			dialog->thread.join();
}
