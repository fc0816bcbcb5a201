// SPDX-License-Identifier: GPL-2.0-or-later
// A media player for tests that plays nothing and says so over MPRIS:
//   mpris-test-player NAME STATUS TRACK...
// owns org.mpris.MediaPlayer2.NAME on the session bus with PlaybackStatus STATUS and the
// first track's Metadata; a track is "Title" or "Artist|Title". SIGUSR1 moves to the next
// track, SIGUSR2 switches between "Playing" and "Paused"; each change is announced with
// PropertiesChanged and, once the bus has it, a line with the property's name. Writes "ready"
// once the name is its own; SIGTERM ends it.

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kInterfaceXml = "<node>"
                                  " <interface name='org.mpris.MediaPlayer2.Player'>"
                                  "  <property name='PlaybackStatus' type='s' access='read'/>"
                                  "  <property name='Metadata' type='a{sv}' access='read'/>"
                                  " </interface>"
                                  "</node>";
const char* const kPath = "/org/mpris/MediaPlayer2";
const char* const kInterface = "org.mpris.MediaPlayer2.Player";

struct TestPlayer
{
	GDBusConnection* connection = nullptr;
	std::vector<std::string> tracks;
	size_t track = 0;
	std::string status;
	GMainLoop* loop = nullptr;
};

GVariant* metadata_of(const std::string& track)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&builder, "{sv}", "mpris:trackid",
	                      g_variant_new_object_path("/org/glowbar/track"));
	const size_t bar = track.find('|');
	const std::string title = bar == std::string::npos ? track : track.substr(bar + 1);
	g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(title.c_str()));
	if (bar != std::string::npos) {
		const std::string artist = track.substr(0, bar);
		const char* artists[] = {artist.c_str(), nullptr};
		g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, -1));
	}
	return g_variant_builder_end(&builder);
}

GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                   GError**, gpointer data)
{
	const TestPlayer& player = *static_cast<TestPlayer*>(data);
	if (g_strcmp0(name, "PlaybackStatus") == 0)
		return g_variant_new_string(player.status.c_str());
	return metadata_of(player.tracks[player.track]);
}

void announce(TestPlayer& player, const char* name, GVariant* value)
{
	GVariantBuilder changed;
	g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&changed, "{sv}", name, value);
	g_dbus_connection_emit_signal(
	    player.connection, nullptr, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
	    g_variant_new("(sa{sv}as)", kInterface, &changed, nullptr), nullptr);
	g_dbus_connection_flush_sync(player.connection, nullptr, nullptr);
	// The bus has it now: a test may go on.
	printf("%s\n", name);
	fflush(stdout);
}

gboolean next_track(gpointer data)
{
	TestPlayer& player = *static_cast<TestPlayer*>(data);
	player.track = (player.track + 1) % player.tracks.size();
	announce(player, "Metadata", metadata_of(player.tracks[player.track]));
	return G_SOURCE_CONTINUE;
}

gboolean switch_status(gpointer data)
{
	TestPlayer& player = *static_cast<TestPlayer*>(data);
	player.status = player.status == "Playing" ? "Paused" : "Playing";
	announce(player, "PlaybackStatus", g_variant_new_string(player.status.c_str()));
	return G_SOURCE_CONTINUE;
}

gboolean quit(gpointer data)
{
	g_main_loop_quit(static_cast<TestPlayer*>(data)->loop);
	return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 4) {
		fprintf(stderr, "usage: mpris-test-player NAME STATUS TRACK...\n");
		return 2;
	}
	TestPlayer player;
	player.status = argv[2];
	for (int i = 3; i < argc; i++)
		player.tracks.push_back(argv[i]);

	GError* error = nullptr;
	player.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
	if (player.connection == nullptr) {
		fprintf(stderr, "mpris-test-player: %s\n", error->message);
		return 1;
	}
	GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
	const GDBusInterfaceVTable vtable = {nullptr, property, nullptr, {}};
	g_dbus_connection_register_object(player.connection, kPath, node->interfaces[0], &vtable,
	                                  &player, nullptr, nullptr);
	GVariant* reply = g_dbus_connection_call_sync(
	    player.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
	    "RequestName",
	    g_variant_new("(su)", (std::string("org.mpris.MediaPlayer2.") + argv[1]).c_str(), 4u),
	    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
	if (reply == nullptr) {
		fprintf(stderr, "mpris-test-player: %s\n", error->message);
		return 1;
	}
	g_variant_unref(reply);
	printf("ready\n");
	fflush(stdout);

	player.loop = g_main_loop_new(nullptr, FALSE);
	g_unix_signal_add(SIGUSR1, next_track, &player);
	g_unix_signal_add(SIGUSR2, switch_status, &player);
	g_unix_signal_add(SIGTERM, quit, &player);
	g_main_loop_run(player.loop);
	g_main_loop_unref(player.loop);
	g_dbus_node_info_unref(node);
	g_object_unref(player.connection);
	return 0;
}
