// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/PlayerProcess.h>

#include <map>
#include <string>
#include <vector>

// mtxorb-emu run by a test or a benchmark as a module of its own beside the player: published
// as a port in the ports folder of the environment's XDG_RUNTIME_DIR, its screen read while it
// runs.
class CModuleProcess
{
public:
	// size as "20x2"; the screen's text goes to screenFile.
	CModuleProcess(const std::map<std::string, std::string>& environment,
	               const std::string& screenFile, const std::string& size = "20x2",
	               const std::string& name = "serial1");

	// Whether the port is published, waiting for it a while.
	bool Published();
	// The screen now, a text row each (one UTF-8 character a cell, as mtxorb-emu --screen
	// writes it); empty when the module does not answer.
	std::vector<std::string> ScreenRows();
	CPlayerProcess& Process() { return fProcess; }

private:
	const std::string fScreenFile;
	const std::string fLink;
	const size_t fRows;
	CPlayerProcess fProcess;
};
