// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <addon/frontend/KvAFE_Receiver.h>
#include <addon/frontend/KvThread.h>
#include <player/sdk/FrontEndProtocol.h>

#include <atomic>

// The client of the player's "FrontEnd" interface: its thread registers with the player once
// and then, when fSendRequests is set, asks it for the song information every fInterval.
// The answers collect in fReceiver; a reader copies the newest into fInfo.
class KvAmp_FrontEnd : public KvThread
{
public:
	// Creates the receiver and starts its loop; the owner starts the front-end thread.
	KvAmp_FrontEnd(bool sendRequests, bigtime_t interval);
	// Stops the thread if it still runs, then ends the receiver's loop, which deletes it.
	~KvAmp_FrontEnd() override;

	int32 Main() override;

	// One information request, for owners that keep fSendRequests clear.
	void SendInfoRequest();

	KvAFE_Receiver* fReceiver;
	bigtime_t fInterval;             // microseconds between two passes of Main
	std::atomic<int32> fPriority;    // given to the receiver's loop thread by Main
	FrontEndInfo fInfo;              // the reader's copy; touched by the reader alone
	std::atomic<bool> fSendRequests; // Main sends a request on every pass
	std::atomic<int32> fPasses;      // passes of Main done, for those who wait for one
};
