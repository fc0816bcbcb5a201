// SPDX-License-Identifier: GPL-2.0-or-later

#include "TestPlayer.h"

#include <tests/harness/WaitFor.h>

#include <AppDefs.h>
#include <Application.h>
#include <Messenger.h>

namespace {

// Registrations come to the application by its signature; the service answers them.
class CTestPlayerApp : public BApplication
{
public:
	explicit CTestPlayerApp(CFrontEndService* service)
	    : BApplication(CTestPlayer::kSignature), fService(service)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == MSG_FRONTEND_REGISTER)
			fService->AnswerRegistration(message);
		else
			BApplication::MessageReceived(message);
	}

private:
	CFrontEndService* fService;
};

// Waits until the player's reachability by signature is as wanted.
void wait_for_player(bool reachable)
{
	wait_for([reachable] { return BMessenger(CTestPlayer::kSignature).IsValid() == reachable; });
}

} // namespace

CTestPlayer::CTestPlayer(int32 serviceCapacity) : fCapacity(serviceCapacity)
{
	Start();
}

CTestPlayer::~CTestPlayer()
{
	Stop();
}

void CTestPlayer::Start()
{
	if (IsRunning())
		return;
	fService = new CTestFrontEndService(fCapacity);
	fService->Run();
	fAppThread = std::thread([service = fService] {
		auto* app = new CTestPlayerApp(service);
		app->Run();
		delete app;
	});
	wait_for_player(true);
}

void CTestPlayer::Stop()
{
	if (!IsRunning())
		return;
	BMessenger(kSignature).SendMessage(B_QUIT_REQUESTED);
	fAppThread.join();
	wait_for_player(false);
	// The application no longer hands registrations to the service, so it can go.
	fService->LockLooper();
	fService->Quit();
	fService = nullptr;
}
