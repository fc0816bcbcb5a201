// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The application: a looper with a signature, known to the roster, whose loop runs in the
// thread that calls Run() (normally main). be_app is the first application made.

#include <Looper.h>
#include <Messenger.h>
#include <Roster.h>

class BApplication : public BLooper
{
public:
	// The signature must be a MIME type "application/..."; InitCheck() tells whether it was
	// taken (B_BAD_VALUE, or B_ALREADY_RUNNING when this process already has it).
	BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	status_t InitCheck() const { return fInitStatus; }

	// Calls ReadyToRun, then runs the loop in the calling thread until Quit. Returns the
	// thread's id. The application object stays for its owner to delete.
	virtual thread_id Run() override;
	// Ends Run(): from the loop's own thread after the current message, from another thread
	// at once (the caller should hold the lock, as for any looper). Does not delete.
	virtual void Quit() override;
	virtual bool QuitRequested() override;
	virtual void ReadyToRun();
	virtual void DispatchMessage(BMessage* message, BHandler* handler) override;

	status_t GetAppInfo(app_info* info) const;

private:
	status_t fInitStatus;
	char fSignature[B_MIME_TYPE_LENGTH];
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
