// SPDX-License-Identifier: GPL-2.0-or-later

#include <Application.h>

#include <AppDefs.h>
#include <Message.h>

#include "private/AppRoster.h"
#include "private/LooperLock.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

bool valid_signature(const char* signature)
{
	return signature != nullptr && strncasecmp(signature, "application/", 12) == 0 &&
	       signature[12] != '\0' && strlen(signature) < B_MIME_TYPE_LENGTH;
}

} // namespace

BApplication::BApplication(const char* signature) : BApplication(signature, nullptr) {}

BApplication::BApplication(const char* signature, status_t* error)
    : BLooper(signature), fInitStatus(B_BAD_VALUE), fSignature("")
{
	if (valid_signature(signature)) {
		snprintf(fSignature, sizeof(fSignature), "%s", signature);
		fInitStatus = BPrivate::CAppRoster::Default().Add(signature, fToken);
	}
	if (fInitStatus == B_OK && be_app == nullptr) {
		be_app = this;
		be_app_messenger = BMessenger(this);
	}
	if (error != nullptr)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	BPrivate::CAppRoster::Default().Remove(fToken);
	if (be_app == this) {
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fThread.load() >= 0)
		return B_BAD_THREAD_STATE;
	thread_id self = find_thread(NULL);
	fThread = self;
	BPrivate::CAppRoster::Default().SetThread(fToken, self);
	// ReadyToRun comes first, before anything queued, and like any message.
	Loop(std::make_unique<BMessage>(B_READY_TO_RUN));
	return self;
}

void BApplication::Quit()
{
	if (fThread.load() == find_thread(NULL)) {
		fQuitAfterDispatch = true;
		return;
	}
	if (!fLock->IsLockedByCaller() && fLock->Lock(B_INFINITE_TIMEOUT) != B_OK)
		return;
	Terminate();
}

bool BApplication::QuitRequested()
{
	return true;
}

void BApplication::ReadyToRun() {}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_READY_TO_RUN && handler == this)
		ReadyToRun();
	else
		BLooper::DispatchMessage(message, handler);
}

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	BPrivate::fill_app_info(fSignature, fToken, fThread.load(), info);
	return fInitStatus;
}
