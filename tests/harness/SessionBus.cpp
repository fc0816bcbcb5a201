// SPDX-License-Identifier: GPL-2.0-or-later

#include "SessionBus.h"

#include <tests/desktop/LocalSocket.h>
#include <tests/harness/WaitFor.h>

#include <csignal>

// Runs a dbus-daemon as a child process on a socket whose path stays the same from one Start to
// the next. Start waits for the socket to take connections; Stop sends SIGTERM, waits up to 30
// seconds and drops the process object, whose destructor kills a daemon still running.
CSessionBus::CSessionBus(const std::string& folder) : fSocket(folder + "/bus") {}

CSessionBus::~CSessionBus()
{
	Stop();
}

void CSessionBus::Stop()
{
	if (fProcess != nullptr) {
		fProcess->Signal(SIGTERM);
		fProcess->Wait(30000000);
		fProcess.reset();
	}
}

bool CSessionBus::Start()
{
	fProcess = std::make_unique<CPlayerProcess>(
	    CPlayerProcess::Setup{{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
	                           "--address=unix:path=" + fSocket},
	                          {{"DISPLAY", ""}}});
	// An early exit, even with code 0, ends the wait and makes the answer false.
	return fProcess->Started() &&
	       wait_for([this] { return fProcess->Wait(0) || socket_takes_connections(fSocket); },
	                30000000) &&
	       !fProcess->Wait(0);
}
