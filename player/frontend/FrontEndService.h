// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/sdk/FrontEndProtocol.h>

#include <Looper.h>
#include <Message.h>

#include <mutex>

// The player's "FrontEnd" interface: answers a registration with a messenger to this looper,
// and an information request with the song information record. The application with the
// player's signature receives the registrations and hands them to AnswerRegistration.
class CFrontEndService : public BLooper
{
public:
	explicit CFrontEndService(int32 capacity = 100);

	void MessageReceived(BMessage* message) override;

	void AnswerRegistration(BMessage* request);

	// The title goes at byte 12, cut to 103 bytes and NUL-terminated; the rest is zero.
	void SetTitle(const char* title);

protected:
	// The record every information request is answered with from now on.
	void StoreRecord(const FrontEndInfo& record);
	// Sends the answer to the request's sender.
	virtual void Answer(BMessage* request, BMessage& answer);

private:
	std::mutex fLock;
	FrontEndInfo fRecord; // guarded by fLock
};
