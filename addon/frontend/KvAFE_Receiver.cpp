// SPDX-License-Identifier: GPL-2.0-or-later

#include "KvAFE_Receiver.h"

#include <player/sdk/FrontEndProtocol.h>

#include <Message.h>
#include <Roster.h>

#include <cstring>

namespace {

// Time the registration answer gets to arrive before the request that needed it goes out.
constexpr bigtime_t kRegistrationWait = 20000;

// How long a send may wait for room in the player's queue. A player that has stopped taking
// messages must not hold the front-end thread, and with it the owner's Abort, forever.
constexpr bigtime_t kSendTimeout = 100000;

// Holds the mailbox semaphore for a scope; owns() is false when it could not be taken.
class MailboxGuard
{
public:
	explicit MailboxGuard(KvAFE_Receiver& receiver) : fReceiver(receiver), fLocked(receiver.Lock())
	{
	}
	~MailboxGuard()
	{
		if (fLocked)
			fReceiver.Unlock();
	}
	MailboxGuard(const MailboxGuard&) = delete;
	MailboxGuard& operator=(const MailboxGuard&) = delete;

	bool owns() const { return fLocked; }

private:
	KvAFE_Receiver& fReceiver;
	bool fLocked;
};

} // namespace

KvAFE_Receiver::KvAFE_Receiver()
    : BLooper("Kv-Amp FrontEnd Mailbox", B_DISPLAY_PRIORITY, 100), fLatestInfo(),
      fMailboxSem(create_sem(1, "FrontEnd Mailbox")), fNewInfo(false), fRegistered(false),
      fLaunchHost(false)
{
}

KvAFE_Receiver::~KvAFE_Receiver()
{
	delete_sem(fMailboxSem);
}

bool KvAFE_Receiver::Lock()
{
	return acquire_sem(fMailboxSem) == B_OK;
}

void KvAFE_Receiver::Unlock()
{
	release_sem(fMailboxSem);
}

void KvAFE_Receiver::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case MSG_FRONTEND_INFO: {
		const void* data = nullptr;
		ssize_t size = 0;
		if (message->FindData(FRONTEND_INFO_FIELD, B_STRING_TYPE, &data, &size) != B_OK ||
		    data == nullptr || size < static_cast<ssize_t>(sizeof(FrontEndInfo)))
			break;
		MailboxGuard guard(*this);
		if (!guard.owns())
			break;
		std::memcpy(&fLatestInfo, data, sizeof(FrontEndInfo));
		fNewInfo = true;
		break;
	}
	case MSG_FRONTEND_REGISTER: {
		BMessenger host;
		if (message->FindMessenger(FRONTEND_MESSENGER_FIELD, &host) != B_OK)
			break;
		MailboxGuard guard(*this);
		if (!guard.owns())
			break;
		fHostMessenger = host;
		fRegistered = true;
		break;
	}
	default:
		BLooper::MessageReceived(message);
		break;
	}
}

bool KvAFE_Receiver::SendRegistration()
{
	if (fLaunchHost && !be_roster->IsRunning(KVAMP_APP_SIGNATURE))
		be_roster->Launch(KVAMP_APP_SIGNATURE);

	BMessenger player(KVAMP_APP_SIGNATURE, -1);
	if (!player.IsValid())
		return false;
	BMessage registration(MSG_FRONTEND_REGISTER);
	player.SendMessage(&registration, BMessenger(this), kSendTimeout);
	return true;
}

void KvAFE_Receiver::StartKvAmp()
{
	SendRegistration();
}

void KvAFE_Receiver::SendMsg(BMessage* message)
{
	bool registrationDue = false;
	{
		MailboxGuard guard(*this);
		if (!guard.owns())
			return;
		if (!fHostMessenger.IsValid()) {
			fRegistered = false;
			registrationDue = true;
		}
	}

	// The semaphore is free meanwhile, so the answer can be stored while we wait for it.
	if (registrationDue && SendRegistration())
		snooze(kRegistrationWait);

	BMessenger host;
	{
		MailboxGuard guard(*this);
		if (!guard.owns())
			return;
		if (!fRegistered || !fHostMessenger.IsValid())
			return;
		host = fHostMessenger;
	}

	BMessenger self(this);
	if (self.IsValid())
		host.SendMessage(message, self, kSendTimeout);
}
