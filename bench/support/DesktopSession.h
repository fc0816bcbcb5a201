// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/SessionBus.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TemporaryFolder.h>

#include <map>
#include <string>

// A desktop of a benchmark's own for glowbar-player --follow-desktop: temporary configuration
// and runtime folders (the configuration one this process's too, so that the settings it writes
// are the player's), a sound server and a session bus, and the environment of the programs run
// in it, without a display.
class CDesktopSession
{
public:
	CDesktopSession();

	// Starts the sound server and the session bus; false, said on standard error, when one
	// does not start.
	bool Start();

	const std::map<std::string, std::string>& Environment() const { return fEnvironment; }
	CSoundServer& Server() { return fServer; }
	CSessionBus& Bus() { return fBus; }
	// Where a module published as name is linked.
	std::string PortLink(const std::string& name) const;

private:
	CTemporaryFolder fRoot;
	const std::string fConfig;
	const std::string fRuntime;
	CSoundServer fServer;
	CSessionBus fBus;
	std::map<std::string, std::string> fEnvironment;
};
