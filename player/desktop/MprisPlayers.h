// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <functional>
#include <map>
#include <string>

typedef struct _GVariant GVariant;

// The media players on the session bus and what they report, fed the bodies of the messages
// that concern them. Any program may own a player's name and send anything: each body's type is
// checked before it is read, and a body of another type is ignored. Used from one thread.
class CMprisPlayers
{
public:
	// Asks for the properties of the player with this name to be read from its owner; the
	// answer goes to PropertiesRead.
	using ReadHook = std::function<void(const std::string& name, const std::string& owner)>;

	struct Choice
	{
		std::string name; // empty when there is no player
		std::string title;
	};

	// playerName: as for CMprisFollower, without the prefix.
	CMprisPlayers(const std::string& playerName, ReadHook read);

	// Whether a bus name is one of the players followed.
	bool Wanted(const std::string& name) const;

	// A player that owns the name now (found when the follower starts); its properties are
	// asked for.
	void Track(const std::string& name, const std::string& owner);
	// NameOwnerChanged (sss), PropertiesChanged (sa{sv}as) from a sender, and the answer to a
	// read ((a{sv})). True when a player left or what one reports changed: the choice is to be
	// made again.
	bool OwnerChanged(GVariant* body);
	bool PropertiesChanged(const std::string& sender, GVariant* body);
	bool PropertiesRead(const std::string& name, GVariant* reply);

	// The player that is playing (the one that started last when several are), else the one
	// active most recently.
	Choice Chosen() const;
	// Forgets every player: the bus they were on is gone.
	void Clear() { fPlayers.clear(); }

private:
	struct Player
	{
		std::string owner; // the unique name its signals come from
		bool playing = false;
		std::string title;
		uint64 activeSince = 0; // when it last started or changed, in this object's counting
	};

	bool Update(const std::string& name, GVariant* properties);

	const std::string fPlayerName;
	const ReadHook fRead;
	std::map<std::string, Player> fPlayers; // by well-known bus name
	uint64 fActivity = 0;
};
