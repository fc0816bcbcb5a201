// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/PlayerProcess.h>

#include <memory>
#include <string>

// A session bus of the test's own: a dbus-daemon listening on a socket in a private folder.
class CSessionBus
{
public:
	explicit CSessionBus(const std::string& folder);
	~CSessionBus();

	// Starts the daemon and waits until it takes connections; false when it does not. A bus
	// stopped before starts again at the same address.
	bool Start();
	// Ends the daemon, as a session that ends or restarts its bus does.
	void Stop();
	// DBUS_SESSION_BUS_ADDRESS for its clients.
	std::string Address() const { return "unix:path=" + fSocket; }

private:
	std::string fSocket;
	std::unique_ptr<CPlayerProcess> fProcess;
};
