// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/PlayerProcess.h>

#include <memory>
#include <string>
#include <vector>

// A real MPD (Debian's mpd) run in the foreground by a test or a benchmark with a configuration
// of its own: a port of its own on 127.0.0.1, a music folder in the given folder, a fifo output
// and a null output. Driven with mpc.
class CMpdServer
{
public:
	static constexpr const char* kProgram = "/usr/bin/mpd";
	static constexpr const char* kClient = "/usr/bin/mpc";
	// What MPD's fifo output writes.
	static constexpr int kFifoRate = 44100;
	static constexpr const char* kFifoFormat = "44100:16:2";

	// password: when not empty, MPD asks for it before anything.
	explicit CMpdServer(const std::string& folder, const std::string& password = std::string());
	~CMpdServer();

	// Whether mpd and mpc are installed.
	static bool Installed();
	// Starts MPD (again, on the same port and database) and waits until it answers.
	bool Start();
	// Kills it, as a crash would.
	void Kill();
	// Runs mpc with these arguments against this MPD; true when it succeeded.
	bool Mpc(const std::vector<std::string>& arguments, std::string* output = nullptr);

	int Port() const { return fPort; }
	// "127.0.0.1:PORT", with "PASSWORD@" first when MPD has one.
	std::string Address() const;
	std::string MusicFolder() const { return fFolder + "/music"; }
	std::string FifoPath() const { return fFolder + "/mpd.fifo"; }
	std::string Log();

private:
	const std::string fFolder;
	const std::string fPassword;
	int fPort;
	std::unique_ptr<CPlayerProcess> fProcess;
	std::string fOldLogs;
};
