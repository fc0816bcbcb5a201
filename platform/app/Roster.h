// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The roster knows the applications of this process by signature, and starts desktop
// applications. be_roster exists in every process, with or without a BApplication.

#include <Entry.h>
#include <OS.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BMessage;

struct app_info
{
	app_info();

	thread_id thread; // the thread that runs the application's loop, -1 before Run()
	team_id team;
	port_id port; // the token of the application's queue
	uint32 flags;
	char signature[B_MIME_TYPE_LENGTH];
	entry_ref ref; // the executable file
};

class BRoster
{
public:
	BRoster() = default;
	BRoster(const BRoster&) = delete;
	BRoster& operator=(const BRoster&) = delete;

	// An application of this process with that signature runs.
	bool IsRunning(const char* signature) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;

	// An application of this process with the signature gets the message (if any) and the
	// result is B_ALREADY_RUNNING. Otherwise a signature naming a desktop application
	// ("firefox-esr.desktop", with or without the suffix) starts it, given the message's
	// "be:url" string as the one URI to open, without a shell; team gets its process id.
	// B_BAD_VALUE without a signature, B_LAUNCH_FAILED_APP_NOT_FOUND for an unknown one,
	// B_LAUNCH_FAILED when it cannot be started.
	status_t Launch(const char* signature, BMessage* message = NULL, team_id* team = NULL) const;
};

extern const BRoster* be_roster;
