#include "PlayerController.h"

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
	if (dialog.thread.joinable())
		dialog.thread.join();
	dialog.thread = std::thread([&addOn = fAddOn, &dialog, show] {
		(addOn.*show)();
		dialog.running = false;
	});
}

void CPlayerController::WaitForDialogs()
{
	for (DialogThread* dialog : {&fPrefs, &fAbout})
		if (dialog->thread.joinable())
			dialog->thread.join();
}
