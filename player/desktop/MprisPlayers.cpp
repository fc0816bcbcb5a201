// SPDX-License-Identifier: GPL-2.0-or-later

#include "MprisPlayers.h"

#include <player/desktop/MprisFollower.h>

#include <gio/gio.h>

#include <cstring>

namespace {

// "Artist - Title", the title alone without an artist, the artists alone without a title.
std::string title_from(GVariant* metadata)
{
	std::string title;
	if (GVariant* value = g_variant_lookup_value(metadata, "xesam:title", G_VARIANT_TYPE_STRING)) {
		title = g_variant_get_string(value, nullptr);
		g_variant_unref(value);
	}
	std::string artists;
	if (GVariant* value = g_variant_lookup_value(metadata, "xesam:artist", G_VARIANT_TYPE("as"))) {
		GVariantIter iter;
		g_variant_iter_init(&iter, value);
		const char* artist;
		while (g_variant_iter_next(&iter, "&s", &artist)) {
			if (artist[0] == '\0')
				continue;
			if (!artists.empty())
				artists += ", ";
			artists += artist;
		}
		g_variant_unref(value);
	}
	if (artists.empty())
		return title;
	return title.empty() ? artists : artists + " - " + title;
}

bool is_of_type(GVariant* body, const char* type)
{
	return body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE(type));
}

} // namespace

CMprisPlayers::CMprisPlayers(const std::string& playerName, ReadHook read)
    : fPlayerName(playerName), fRead(std::move(read))
{
}

bool CMprisPlayers::Wanted(const std::string& name) const
{
	const size_t prefixLength = strlen(CMprisFollower::kNamePrefix);
	if (name.size() <= prefixLength ||
	    name.compare(0, prefixLength, CMprisFollower::kNamePrefix) != 0)
		return false;
	if (fPlayerName.empty())
		return true;
	const std::string suffix = name.substr(prefixLength);
	return suffix == fPlayerName || suffix.rfind(fPlayerName + ".", 0) == 0;
}

void CMprisPlayers::Track(const std::string& name, const std::string& owner)
{
	if (!Wanted(name))
		return;
	Player& player = fPlayers[name];
	player.owner = owner;
	player.activeSince = ++fActivity;
	if (fRead)
		fRead(name, owner);
}

bool CMprisPlayers::OwnerChanged(GVariant* body)
{
	if (!is_of_type(body, "(sss)"))
		return false;
	const char* name;
	const char* oldOwner;
	const char* newOwner;
	g_variant_get(body, "(&s&s&s)", &name, &oldOwner, &newOwner);
	if (!Wanted(name))
		return false;
	if (newOwner[0] == '\0')
		return fPlayers.erase(name) > 0;
	Track(name, newOwner);
	return false;
}

bool CMprisPlayers::PropertiesRead(const std::string& name, GVariant* reply)
{
	if (!is_of_type(reply, "(a{sv})"))
		return false;
	GVariant* properties = g_variant_get_child_value(reply, 0);
	const bool changed = Update(name, properties);
	g_variant_unref(properties);
	return changed;
}

bool CMprisPlayers::PropertiesChanged(const std::string& sender, GVariant* body)
{
	if (!is_of_type(body, "(sa{sv}as)"))
		return false;
	GVariant* changed;
	GVariantIter* invalidated;
	g_variant_get(body, "(s@a{sv}as)", nullptr, &changed, &invalidated);
	// Players may only say that a property changed; then it is read anew.
	bool readAgain = false;
	const char* property;
	while (g_variant_iter_next(invalidated, "&s", &property))
		readAgain |= strcmp(property, "Metadata") == 0 || strcmp(property, "PlaybackStatus") == 0;
	g_variant_iter_free(invalidated);
	// A player may own more than one name (its own and its instance's): each is told.
	bool reported = false;
	for (const auto& [name, player] : fPlayers) {
		if (player.owner != sender)
			continue;
		reported |= Update(name, changed);
		if (readAgain && fRead)
			fRead(name, player.owner);
	}
	g_variant_unref(changed);
	return reported;
}

bool CMprisPlayers::Update(const std::string& name, GVariant* properties)
{
	const auto found = fPlayers.find(name);
	if (found == fPlayers.end())
		return false;
	Player& player = found->second;
	bool changed = false;
	if (GVariant* status =
	        g_variant_lookup_value(properties, "PlaybackStatus", G_VARIANT_TYPE_STRING)) {
		player.playing = strcmp(g_variant_get_string(status, nullptr), "Playing") == 0;
		g_variant_unref(status);
		changed = true;
	}
	if (GVariant* metadata =
	        g_variant_lookup_value(properties, "Metadata", G_VARIANT_TYPE("a{sv}"))) {
		player.title = title_from(metadata);
		g_variant_unref(metadata);
		changed = true;
	}
	if (changed)
		player.activeSince = ++fActivity;
	return changed;
}

CMprisPlayers::Choice CMprisPlayers::Chosen() const
{
	Choice choice;
	const Player* chosen = nullptr;
	for (const auto& [name, player] : fPlayers) {
		if (chosen == nullptr ||
		    (player.playing != chosen->playing ? player.playing
		                                       : player.activeSince > chosen->activeSince)) {
			chosen = &player;
			choice = {name, player.title};
		}
	}
	return choice;
}
