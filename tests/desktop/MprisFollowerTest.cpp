// SPDX-License-Identifier: GPL-2.0-or-later
// Titles from media players on a real session bus that the test starts for itself.

#include <player/desktop/MprisFollower.h>

#include <tests/harness/SessionBus.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/WaitFor.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <list>

namespace {

constexpr bigtime_t kSecond = 1000000;

class MprisFollowerTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(fBus.Start()); }

	// A test player on the bus, once it owns its name.
	CPlayerProcess& StartPlayer(const std::string& name, const std::string& status,
	                            std::vector<std::string> tracks)
	{
		tracks.insert(tracks.begin(), {MPRIS_TEST_PLAYER, name, status});
		CPlayerProcess& player = fPlayers.emplace_back(
		    CPlayerProcess::Setup{tracks, {{"DBUS_SESSION_BUS_ADDRESS", fBus.Address()}}});
		EXPECT_TRUE(wait_for([&] { return player.Output() == "ready\n"; }, 30 * kSecond))
		    << player.Errors();
		return player;
	}

	bool TitleBecomes(const CMprisFollower& follower, const std::string& title)
	{
		return wait_for([&] { return follower.Title() == title; }, 30 * kSecond);
	}

	CTemporaryFolder fRoot;
	CSessionBus fBus{fRoot.Path()};
	CScopedEnvironment fAddress{"DBUS_SESSION_BUS_ADDRESS", fBus.Address()};
	std::list<CPlayerProcess> fPlayers;
};

} // namespace

TEST_F(MprisFollowerTest, FollowsThePlayersTrackChangesAndItsLeaving)
{
	std::mutex lock;
	std::vector<std::string> told;
	CMprisFollower follower("", [&](const std::string& title) {
		std::lock_guard<std::mutex> guard(lock);
		told.push_back(title);
	});
	std::string error;
	ASSERT_TRUE(follower.Start(5 * kSecond, error)) << error;
	EXPECT_EQ(follower.Title(), "");

	CPlayerProcess& player = StartPlayer("glowbartest", "Playing", {"Band|First song", "Second"});
	EXPECT_TRUE(TitleBecomes(follower, "Band - First song"));
	EXPECT_EQ(follower.PlayerName(), "org.mpris.MediaPlayer2.glowbartest");
	player.Signal(SIGUSR1);
	EXPECT_TRUE(TitleBecomes(follower, "Second"));
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(10 * kSecond), 0);
	EXPECT_TRUE(TitleBecomes(follower, ""));
	EXPECT_EQ(follower.PlayerName(), "");

	std::lock_guard<std::mutex> guard(lock);
	EXPECT_EQ(told, (std::vector<std::string>{"Band - First song", "Second", ""}));
}

TEST_F(MprisFollowerTest, PrefersAPlayingPlayerElseTheOneActiveLast)
{
	CPlayerProcess& paused = StartPlayer("pausedone", "Paused", {"Paused song"});
	CMprisFollower follower("", nullptr);
	std::string error;
	ASSERT_TRUE(follower.Start(5 * kSecond, error)) << error;
	EXPECT_TRUE(TitleBecomes(follower, "Paused song"));

	CPlayerProcess& playing =
	    StartPlayer("playingone", "Playing", {"Playing song", "Next playing song"});
	EXPECT_TRUE(TitleBecomes(follower, "Playing song"));
	// Playing wins over a player active more recently.
	playing.Signal(SIGUSR2);
	paused.Signal(SIGUSR2);
	EXPECT_TRUE(TitleBecomes(follower, "Paused song"));
	// Both paused: the one that changed last.
	paused.Signal(SIGUSR2);
	ASSERT_TRUE(wait_for(
	    [&] {
		    return paused.Output().find("PlaybackStatus\nPlaybackStatus\n") != std::string::npos;
	    },
	    30 * kSecond));
	playing.Signal(SIGUSR1);
	EXPECT_TRUE(TitleBecomes(follower, "Next playing song"));
}

TEST_F(MprisFollowerTest, FollowsOnlyThePlayerNamed)
{
	StartPlayer("vlc.instance42", "Playing", {"From vlc"});
	StartPlayer("vlcnot", "Playing", {"From another"});
	struct Case
	{
		std::string name;
		std::string title;
	};
	for (const Case& test : {Case{"vlc", "From vlc"}, Case{"vlcnot", "From another"},
	                         Case{"org.mpris.MediaPlayer2.vlcnot", "From another"}}) {
		SCOPED_TRACE(test.name);
		CMprisFollower follower(test.name, nullptr);
		std::string error;
		ASSERT_TRUE(follower.Start(5 * kSecond, error)) << error;
		EXPECT_TRUE(TitleBecomes(follower, test.title));
	}
}

// Any program may own a player's name and send what it likes: bodies of the wrong type are
// ignored, and the follower still hears the player's next well-formed change.
TEST_F(MprisFollowerTest, IgnoresSignalsWhoseBodiesHaveTheWrongType)
{
	CMprisFollower follower("", nullptr);
	std::string error;
	ASSERT_TRUE(follower.Start(5 * kSecond, error)) << error;

	GDBusConnection* intruder = g_dbus_connection_new_for_address_sync(
	    fBus.Address().c_str(),
	    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
	                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
	    nullptr, nullptr, nullptr);
	ASSERT_NE(intruder, nullptr);
	GVariant* owned = g_dbus_connection_call_sync(
	    intruder, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
	    "RequestName", g_variant_new("(su)", "org.mpris.MediaPlayer2.intruder", 4u),
	    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
	ASSERT_NE(owned, nullptr);
	g_variant_unref(owned);

	const char* const bodies[] = {
	    "('org.mpris.MediaPlayer2.Player',)",
	    "()",
	    "(42,)",
	    "('org.mpris.MediaPlayer2.Player', {'Metadata': <'not a dictionary'>})",
	    "('org.mpris.MediaPlayer2.Player', @a{sv} {}, [1, 2])",
	    "('org.mpris.MediaPlayer2.Player', {'PlaybackStatus': <7>}, ['Metadata'], 'more')",
	    "('org.mpris.MediaPlayer2.Player', @a{ss} {'Metadata': 'x'}, @as [])",
	    "('org.mpris.MediaPlayer2.Player', {'Metadata': <{'xesam:title': <3>, 'xesam:artist': "
	    "<'not a list'>}>}, @as [])",
	    // Well-formed, last: once its title shows, every body before it has been handled.
	    "('org.mpris.MediaPlayer2.Player', {'PlaybackStatus': <'Playing'>, 'Metadata': "
	    "<{'xesam:title': <'Still listening'>}>}, @as [])",
	};
	for (const char* text : bodies) {
		SCOPED_TRACE(text);
		GVariant* body = g_variant_parse(nullptr, text, nullptr, nullptr, nullptr);
		ASSERT_NE(body, nullptr);
		EXPECT_TRUE(g_dbus_connection_emit_signal(intruder, nullptr, "/org/mpris/MediaPlayer2",
		                                          "org.freedesktop.DBus.Properties",
		                                          "PropertiesChanged", body, nullptr));
		// The parser's reference is not floating, so the signal did not take it.
		g_variant_unref(body);
	}
	g_dbus_connection_flush_sync(intruder, nullptr, nullptr);
	EXPECT_TRUE(TitleBecomes(follower, "Still listening"));
	EXPECT_EQ(follower.PlayerName(), "org.mpris.MediaPlayer2.intruder");
	g_dbus_connection_close_sync(intruder, nullptr, nullptr);
	g_object_unref(intruder);
}

TEST_F(MprisFollowerTest, SaysThereIsNoBusWithinItsTimeOut)
{
	CScopedEnvironment nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + fRoot / "nothing-here");
	CMprisFollower follower("", nullptr);
	const bigtime_t start = system_time();
	std::string error;
	EXPECT_FALSE(follower.Start(5 * kSecond, error));
	EXPECT_EQ(error.substr(0, 16), "no session bus: ") << error;
	EXPECT_LT(system_time() - start, 10 * kSecond);
}

namespace {

// What a follower's bus hook was told, from its thread.
class CBusChanges
{
public:
	CMprisFollower::BusHook Hook()
	{
		return [this](const std::string& failure) {
			std::lock_guard<std::mutex> guard(fLock);
			(failure.empty() ? fConnects : fFailures)++;
		};
	}
	int Failures() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fFailures;
	}
	int Connects() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fConnects;
	}

private:
	mutable std::mutex fLock;
	int fFailures = 0;
	int fConnects = 0;
};

} // namespace

TEST_F(MprisFollowerTest, FollowsAgainAfterTheBusRestartsAndSaysEachLossOnce)
{
	CBusChanges changes;
	CMprisFollower follower("", nullptr, changes.Hook());
	std::string error;
	ASSERT_TRUE(follower.Start(5 * kSecond, error)) << error;
	StartPlayer("before", "Playing", {"Before"});
	ASSERT_TRUE(TitleBecomes(follower, "Before"));

	fBus.Stop();
	EXPECT_TRUE(TitleBecomes(follower, ""));
	EXPECT_TRUE(wait_for([&] { return changes.Failures() == 1; }, 30 * kSecond));
	// Two retries fail meanwhile; they are not said again.
	snooze(2 * CMprisFollower::kRetryInterval + kSecond);
	EXPECT_EQ(changes.Failures(), 1);
	EXPECT_EQ(changes.Connects(), 0);

	ASSERT_TRUE(fBus.Start());
	StartPlayer("after", "Playing", {"After"});
	EXPECT_TRUE(TitleBecomes(follower, "After"));
	EXPECT_EQ(changes.Connects(), 1);
	EXPECT_EQ(changes.Failures(), 1);
}

TEST_F(MprisFollowerTest, ABusThatComesAfterTheStartIsFollowed)
{
	fBus.Stop();
	CBusChanges changes;
	CMprisFollower follower("", nullptr, changes.Hook());
	std::string error;
	EXPECT_FALSE(follower.Start(5 * kSecond, error));
	EXPECT_EQ(error.substr(0, 16), "no session bus: ") << error;

	ASSERT_TRUE(fBus.Start());
	StartPlayer("late", "Playing", {"Late"});
	EXPECT_TRUE(TitleBecomes(follower, "Late"));
	EXPECT_EQ(changes.Connects(), 1);
	// The failure at the start was Start's to say.
	EXPECT_EQ(changes.Failures(), 0);
}
