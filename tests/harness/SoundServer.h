// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tests/harness/PlayerProcess.h>

#include <SupportDefs.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A PulseAudio server of the test's own, in a private folder (made when missing): two null outputs,
// "glowbartest" (the default) and "glowbarother", and a socket nobody else uses. Stop and Start
// again keep the same socket, as a server that restarts would.
class CSoundServer
{
public:
	static constexpr const char* kDefaultSink = "glowbartest";
	static constexpr const char* kOtherSink = "glowbarother";

	explicit CSoundServer(const std::string& folder);
	~CSoundServer();

	// Starts the server and waits until it takes connections; false when it does not.
	bool Start();
	void Stop();
	// Freezes or thaws the server: a server that takes connections and never answers.
	void Freeze(bool frozen);

	// PULSE_SERVER for the clients of this server.
	std::string Address() const { return "unix:" + fSocket; }
	std::string Log();

private:
	std::string fFolder;
	std::string fSocket;
	std::unique_ptr<CPlayerProcess> fProcess;
};

// Plays a sine tone per channel into an output of a sound server until it is destroyed, in a
// thread of its own, through the client library's simple interface.
class CTonePlayer
{
public:
	CTonePlayer(const std::string& server, const std::string& sink,
	            std::vector<double> frequencies);
	~CTonePlayer();

	// Whether the server took the stream (after the first write).
	bool Playing() const { return fPlaying; }
	// Silence instead of the tones from the next hundredth of a second on, or the tones again.
	void SetMuted(bool muted) { fMuted = muted; }

private:
	void Run(std::string server, std::string sink);

	std::vector<double> fFrequencies;
	std::atomic<bool> fQuit = false;
	std::atomic<bool> fPlaying = false;
	std::atomic<bool> fMuted = false;
	std::thread fThread;
};
