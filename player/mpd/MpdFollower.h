// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct mpd_connection;

// What MPD plays, over its protocol: the current song's title and whether it plays. The
// connection is named as mpc names it: the address given ("HOST", "HOST:PORT", a socket path,
// "@abstract", each optionally "PASSWORD@" first), else MPD_HOST and MPD_PORT, else
// localhost:6600. Changes come through MPD's idle command, as they happen. When MPD goes away
// the title is cleared and a new connection is tried every kRetryInterval; a password that MPD
// refuses ends the following.
class CMpdFollower
{
public:
	static constexpr bigtime_t kRetryInterval = 3000000;

	enum class State
	{
		Away, // no connection
		Stopped,
		Playing,
		Paused,
	};
	// Told each change of title or state, in the follower's own thread.
	using ChangeHook = std::function<void(const std::string& title, State state)>;
	// Told, once, that MPD refused the password (or wants one): the player ends.
	using RefusedHook = std::function<void(const std::string& reason)>;

	// address: as --follow-mpd gives it; empty for MPD_HOST and MPD_PORT.
	CMpdFollower(const std::string& address, ChangeHook changed, RefusedHook refused);
	~CMpdFollower();
	CMpdFollower(const CMpdFollower&) = delete;
	CMpdFollower& operator=(const CMpdFollower&) = delete;

	void Start();
	std::string Title() const;
	State PlayState() const;

	// "HOST[:PORT]" split for libmpdclient; port 0 when none is given. False when the port is
	// not a number of 1-65535.
	static bool SplitAddress(const std::string& address, std::string& host, unsigned& port);

private:
	void Run();
	// Follows one connection until it fails or the follower stops.
	void Follow(mpd_connection* connection);
	// Reads the state and the current song; false when the connection failed.
	bool ReadState(mpd_connection* connection);
	// Waits for MPD's answer to idle or the stop; false when stopping.
	bool WaitFor(int descriptor, int timeoutMs);
	// Says what failed, once for each loss; false when following must end.
	bool Lost(mpd_connection* connection);
	void Report(const std::string& title, State state);

	std::string fHost;
	unsigned fPort = 0;
	const ChangeHook fChanged;
	const RefusedHook fRefused;
	int fWake[2] = {-1, -1}; // a byte in it ends waits: the follower stops
	std::atomic<bool> fQuit = false;
	bool fLossSaid = false; // the follower's thread only
	std::thread fThread;

	mutable std::mutex fLock;
	std::string fTitle;         // guarded by fLock
	State fState = State::Away; // guarded by fLock
};
