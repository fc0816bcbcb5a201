// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/TestFrontEndService.h>

#include <player/sdk/FrontEndProtocol.h>

#include <memory>
#include <thread>

class BApplication;

// A stand-in for the running player in tests: an application with the player's signature on
// a thread of its own, and the FrontEnd service it hands registrations to. Stop and Start
// model the player quitting and coming back; every Start makes a fresh service.
class CTestPlayer
{
public:
	static constexpr const char* kSignature = KVAMP_APP_SIGNATURE;

	// Starts the player at once; serviceCapacity is the service's queue capacity.
	explicit CTestPlayer(int32 serviceCapacity = 100);
	~CTestPlayer();

	CTestPlayer(const CTestPlayer&) = delete;
	CTestPlayer& operator=(const CTestPlayer&) = delete;

	// Both return once the player can (or can no longer) be reached by its signature.
	void Start();
	void Stop();
	bool IsRunning() const { return fService != nullptr; }

	// The running player's service; valid from Start to Stop.
	CTestFrontEndService& Service() { return *fService; }

private:
	int32 fCapacity;
	CTestFrontEndService* fService = nullptr; // its loop deletes it on Quit
	std::thread fAppThread;                   // constructs, runs and deletes the application
};
