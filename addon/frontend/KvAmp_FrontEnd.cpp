// SPDX-License-Identifier: GPL-2.0-or-later

#include "KvAmp_FrontEnd.h"

#include <player/sdk/FrontEndProtocol.h>

#include <Message.h>

KvAmp_FrontEnd::KvAmp_FrontEnd(bool sendRequests, bigtime_t interval)
    : fReceiver(new KvAFE_Receiver), fInterval(interval), fPriority(B_DISPLAY_PRIORITY), fInfo(),
      fSendRequests(sendRequests), fPasses(0)
{
	fReceiver->Run();
}

KvAmp_FrontEnd::~KvAmp_FrontEnd()
{
	Abort();
	if (fReceiver != nullptr) {
		fReceiver->LockLooper();
		fReceiver->Quit();
		fReceiver = nullptr;
	}
}

int32 KvAmp_FrontEnd::Main()
{
	ThreadInit();
	thread_id loopThread = fReceiver->Thread();
	fReceiver->StartKvAmp();
	if (loopThread != B_ERROR)
		set_thread_priority(loopThread, fPriority);

	while (fQuit == 0) {
		if (fSendRequests)
			SendInfoRequest();
		fPasses++;
		Pause(fInterval);
	}
	ThreadCleanUp();
	return 0;
}

void KvAmp_FrontEnd::SendInfoRequest()
{
	BMessage request(MSG_FRONTEND_INFO);
	fReceiver->SendMsg(&request);
}
