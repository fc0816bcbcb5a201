// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/desktop/MprisPlayers.h>

#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

typedef struct _GCancellable GCancellable;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GError GError;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GSource GSource;
typedef struct _GVariant GVariant;

// The title of what the desktop is playing, from the media players that report it over MPRIS
// on the session bus: the player that is playing (the one that started last when several
// are), else the one active most recently. The title is "Artist - Title", or the title alone
// when the track names no artist; empty while no player reports one.
class CMprisFollower
{
public:
	// Told each new title, in the follower's own thread.
	using TitleHook = std::function<void(const std::string& title)>;
	// Told, in the follower's own thread, each time the session bus is lost or cannot be
	// reached (why: "no session bus: ...") and each time it is connected again (empty); not
	// of the first attempt, which Start answers, nor of retries that fail as the last one did.
	using BusHook = std::function<void(const std::string& failure)>;

	static constexpr const char* kNamePrefix = "org.mpris.MediaPlayer2.";
	// Without a bus, a new connection is tried this often, as the sound server's is.
	static constexpr bigtime_t kRetryInterval = 3000000;

	// playerName: follow only the player whose bus name ends in it ("vlc" for
	// org.mpris.MediaPlayer2.vlc, and its instances org.mpris.MediaPlayer2.vlc.instanceN);
	// empty: any player.
	CMprisFollower(const std::string& playerName, TitleHook changed, BusHook bus = nullptr);
	~CMprisFollower();
	CMprisFollower(const CMprisFollower&) = delete;
	CMprisFollower& operator=(const CMprisFollower&) = delete;

	// Connects to the session bus within the time-out and starts following; false with the
	// reason in error when the bus cannot be reached now. Either way it follows from then on:
	// a bus that is not there, or goes, is tried again every kRetryInterval, and while there is
	// none the title is empty.
	bool Start(bigtime_t timeout, std::string& error);

	std::string Title() const;
	// The bus name of the player the title comes from; empty when none.
	std::string PlayerName() const;

private:
	// These run in the follower's thread.
	void Run();
	// Whether Start was still waiting to be told this.
	bool Finished(const std::string& failure);
	void Connect();
	void Connected(GDBusConnection* connection);
	void Disconnect();
	// The bus is gone or out of reach: no players, no title, another try later.
	void Lost(const std::string& failure);
	void BusChanged(const std::string& failure);
	void Call(const char* destination, const char* path, const char* interface, const char* method,
	          GVariant* parameters, const char* replyType,
	          void (*answered)(CMprisFollower&, const std::string& name, GVariant* reply),
	          const std::string& name);
	void ReadProperties(const std::string& name, const std::string& owner);
	void Choose();

	static void Closed(GDBusConnection*, int remotePeerVanished, GError* error, void* follower);
	static void OwnerChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
	                         GVariant* parameters, void* follower);
	static void PropertiesChanged(GDBusConnection*, const char* sender, const char*, const char*,
	                              const char*, GVariant* parameters, void* follower);
	static void NamesListed(CMprisFollower& self, const std::string&, GVariant* reply);
	static void OwnerFound(CMprisFollower& self, const std::string& name, GVariant* reply);
	static void PropertiesRead(CMprisFollower& self, const std::string& name, GVariant* reply);

	const std::string fPlayerName;
	const TitleHook fChanged;
	const BusHook fBusChanged;
	bigtime_t fTimeout = 0; // for each connection, set before the thread starts

	GMainContext* fContext = nullptr;
	GMainLoop* fLoop = nullptr;
	GCancellable* fCancellable = nullptr;
	// The rest belongs to the follower's thread.
	GCancellable* fAttempt = nullptr; // the connection being made, cancelled at its time-out
	GSource* fConnectTimer = nullptr;
	GSource* fRetryTimer = nullptr;
	GDBusConnection* fConnection = nullptr;
	unsigned long fClosedHandler = 0;
	bool fBusKnown = false; // whether a connection was made or failed yet
	bool fBusConnected = false;
	uint32 fOwnerChanges = 0; // signal subscriptions
	uint32 fPropertyChanges = 0;
	CMprisPlayers fPlayers;
	int32 fPendingCalls = 0;
	std::thread fThread;

	mutable std::mutex fLock;
	std::condition_variable fStarted; // used with fLock
	bool fStarting = true;            // guarded by fLock
	std::string fFailure;             // guarded by fLock
	std::string fTitle;               // guarded by fLock
	std::string fChosen;              // guarded by fLock
};
