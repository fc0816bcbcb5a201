// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/sdk/FrontEndProtocol.h>

#include <Looper.h>
#include <Messenger.h>
#include <OS.h>

#include <atomic>

// The front end's mailbox: a loop of its own that registers with the player, forwards requests
// to it with itself as the reply target, and keeps what the player sends back.
class KvAFE_Receiver : public BLooper
{
public:
	KvAFE_Receiver();
	~KvAFE_Receiver() override;

	void MessageReceived(BMessage* message) override;

	// Sends the registration to the running player (launching it first when fLaunchHost is
	// set); the answer is stored by MessageReceived.
	void StartKvAmp();
	// Forwards the caller's message to the player, registering first while the player's
	// messenger is not valid; a message that cannot go out now is dropped. The caller keeps it.
	void SendMsg(BMessage* message);

	// These take and give back the mailbox semaphore, not the loop's lock (that is LockLooper).
	bool Lock();
	void Unlock();

	BMessenger fHostMessenger;     // guarded by fMailboxSem
	FrontEndInfo fLatestInfo;      // guarded by fMailboxSem
	sem_id fMailboxSem;            // "FrontEnd Mailbox", count 1
	std::atomic<bool> fNewInfo;    // set and cleared under fMailboxSem; read alone as a hint
	bool fRegistered;              // guarded by fMailboxSem
	std::atomic<bool> fLaunchHost; // launch the player when it is not running

private:
	// Launches the player if asked to and it is absent, then sends it a registration.
	// False when there was no player to send it to.
	bool SendRegistration();
};
