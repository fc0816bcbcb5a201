// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// LCDd, the LCDproc server (Debian package lcdproc), run by a test in the foreground with a
// configuration of its own, listening on 127.0.0.1 at a port the test picked; and a small
// client of its text protocol.

#include <tests/harness/DriverProcess.h>
#include <tests/harness/LocalPort.h>

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

// The folder of LCDd's drivers; empty when LCDd or its MtxOrb driver is not installed.
std::string lcdd_driver_folder();

// Titles made to end a command of LCDd's protocol, or to start another: quotes, backslashes,
// braces, line ends, escapes, and a command after them.
std::vector<std::string> hostile_titles();

class CLcddServer
{
public:
	// The [server] section is the test's; `driver` names the driver and `driverSection` is its
	// section's body ("Device=...\nSize=20x4\n").
	CLcddServer(const std::string& folder, const std::string& driver,
	            const std::string& driverSection, int port = free_local_port());
	~CLcddServer();

	// Starts LCDd and waits until it takes connections; false when it does not.
	bool Start();
	// Ends it with `signal`, as a crash (SIGKILL) or a service stop (SIGTERM) would.
	void Stop(int signal = SIGTERM);
	bool Running() const;
	// Stops LCDd where it is, as a hung server does, and lets it go on.
	void Pause() { fProcess->Signal(SIGSTOP); }
	void Resume() { fProcess->Signal(SIGCONT); }

	int Port() const { return fPort; }
	// The add-on's port name for this server: "lcdproc://127.0.0.1:PORT".
	std::string PortName() const;
	// What LCDd wrote, its drivers' output included; the logs of earlier runs come first.
	std::string Log() const;
	// With the text driver: the rows of the last whole frame it wrote, empty before one.
	std::vector<std::string> TextFrame(int32 columns, int32 rows) const;

private:
	std::string fFolder;
	std::string fConfiguration;
	int fPort;
	int fRuns = 0;
	std::unique_ptr<CDriverProcess> fProcess;
};

// A client of LCDd's text protocol: a line out, its answer line back.
class CLcdClient
{
public:
	explicit CLcdClient(int port);
	~CLcdClient();
	CLcdClient(const CLcdClient&) = delete;
	CLcdClient& operator=(const CLcdClient&) = delete;

	bool Connected() const { return fSocket >= 0; }
	// The server's answer, skipping the "listen"/"ignore" notices it sends between them.
	std::string Send(const std::string& line);

private:
	std::string ReadLine();

	int fSocket = -1;
};
