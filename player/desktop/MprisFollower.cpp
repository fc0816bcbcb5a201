#include "MprisFollower.h"

#include <gio/gio.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

const char* const kBusName = "org.freedesktop.DBus";
const char* const kBusPath = "/org/freedesktop/DBus";
const char* const kPlayerPath = "/org/mpris/MediaPlayer2";
const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";
const char* const kPropertiesInterface = "org.freedesktop.DBus.Properties";
// A player that does not answer within this is left out until it changes.
constexpr int kCallTimeoutMs = 5000;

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

struct PendingCall
{
	CMprisFollower* follower;
	void (*answered)(CMprisFollower&, const std::string&, GVariant*);
	std::string name;
};

} // namespace

CMprisFollower::CMprisFollower(const std::string& playerName, TitleHook changed)
    : fPlayerName(playerName.rfind(kNamePrefix, 0) == 0 ? playerName.substr(strlen(kNamePrefix))
                                                        : playerName),
      fChanged(std::move(changed)), fContext(g_main_context_new()),
      fLoop(g_main_loop_new(fContext, FALSE)), fCancellable(g_cancellable_new())
{
}

CMprisFollower::~CMprisFollower()
{
	if (fThread.joinable()) {
		// Quit from inside the loop: a quit before it runs would be lost.
		GSource* quit = g_idle_source_new();
		g_source_set_callback(
		    quit,
		    [](gpointer loop) {
			    g_main_loop_quit(static_cast<GMainLoop*>(loop));
			    return G_SOURCE_REMOVE;
		    },
		    fLoop, nullptr);
		g_source_attach(quit, fContext);
		g_source_unref(quit);
		g_cancellable_cancel(fCancellable);
		fThread.join();
	}
	g_object_unref(fCancellable);
	g_main_loop_unref(fLoop);
	g_main_context_unref(fContext);
}

bool CMprisFollower::Start(bigtime_t timeout, std::string& error)
{
	fThread = std::thread(&CMprisFollower::Run, this, timeout);
	std::unique_lock<std::mutex> lock(fLock);
	// The thread keeps the time-out itself; this is for a bus address lookup that hangs.
	if (!fStarted.wait_for(lock, std::chrono::microseconds(timeout + 1000000),
	                       [this] { return !fStarting; }))
		fFailure =
		    "no session bus: no answer within " + std::to_string(timeout / 1000000) + " seconds";
	error = fFailure;
	return fFailure.empty();
}

std::string CMprisFollower::Title() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTitle;
}

std::string CMprisFollower::PlayerName() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fChosen;
}

void CMprisFollower::Finished(const std::string& failure)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fStarting)
		return;
	fStarting = false;
	fFailure = failure;
	fStarted.notify_all();
}

void CMprisFollower::Run(bigtime_t timeout)
{
	g_main_context_push_thread_default(fContext);
	GError* error = nullptr;
	gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, fCancellable, &error);
	if (address == nullptr) {
		Finished(std::string("no session bus: ") + error->message);
		g_error_free(error);
		g_main_context_pop_thread_default(fContext);
		return;
	}

	// A bus that takes the connection but never answers must not hold the player up.
	fConnectTimer = g_timeout_source_new(guint(timeout / 1000));
	g_source_set_callback(
	    fConnectTimer,
	    [](gpointer cancellable) {
		    g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
		    return G_SOURCE_REMOVE;
	    },
	    fCancellable, nullptr);
	g_source_attach(fConnectTimer, fContext);

	fPendingCalls++;
	g_dbus_connection_new_for_address(
	    address,
	    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
	                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
	    nullptr, fCancellable,
	    [](GObject*, GAsyncResult* result, gpointer data) {
		    CMprisFollower& self = *static_cast<CMprisFollower*>(data);
		    self.fPendingCalls--;
		    GError* error = nullptr;
		    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
		    if (connection != nullptr) {
			    self.Connected(connection);
			    return;
		    }
		    const bool timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
		    self.Finished(std::string("no session bus: ") +
		                  (timedOut ? "no answer in time" : error->message));
		    g_error_free(error);
		    g_main_loop_quit(self.fLoop);
	    },
	    this);
	g_free(address);

	g_main_loop_run(fLoop);

	// Cancelled calls still answer; the loop runs until they all have.
	g_cancellable_cancel(fCancellable);
	while (fPendingCalls > 0)
		g_main_context_iteration(fContext, TRUE);
	g_source_destroy(fConnectTimer);
	g_source_unref(fConnectTimer);
	if (fConnection != nullptr) {
		g_dbus_connection_signal_unsubscribe(fConnection, fOwnerChanges);
		g_dbus_connection_signal_unsubscribe(fConnection, fPropertyChanges);
		g_dbus_connection_close_sync(fConnection, nullptr, nullptr);
		g_object_unref(fConnection);
	}
	// Whatever the closed connection left queued for this context.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	g_main_context_pop_thread_default(fContext);
}

void CMprisFollower::Connected(GDBusConnection* connection)
{
	g_source_destroy(fConnectTimer);
	fConnection = connection;
	// Subscribed before the names are listed, so no player that comes meanwhile is missed.
	fOwnerChanges = g_dbus_connection_signal_subscribe(
	    connection, kBusName, kBusName, "NameOwnerChanged", kBusPath, "org.mpris.MediaPlayer2",
	    G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE, OwnerChanged, this, nullptr);
	fPropertyChanges = g_dbus_connection_signal_subscribe(
	    connection, nullptr, kPropertiesInterface, "PropertiesChanged", kPlayerPath,
	    kPlayerInterface, G_DBUS_SIGNAL_FLAGS_NONE, PropertiesChanged, this, nullptr);
	Call(kBusName, kBusPath, kBusName, "ListNames", nullptr, "(as)", NamesListed, std::string());
	Finished(std::string());
}

void CMprisFollower::Call(const char* destination, const char* path, const char* interface,
                          const char* method, GVariant* parameters, const char* replyType,
                          void (*answered)(CMprisFollower&, const std::string&, GVariant*),
                          const std::string& name)
{
	fPendingCalls++;
	g_dbus_connection_call(
	    fConnection, destination, path, interface, method, parameters, G_VARIANT_TYPE(replyType),
	    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, fCancellable,
	    [](GObject* connection, GAsyncResult* result, gpointer data) {
		    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
		    CMprisFollower& self = *call->follower;
		    self.fPendingCalls--;
		    GVariant* reply =
		        g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
		    if (reply == nullptr)
			    return;
		    if (!g_cancellable_is_cancelled(self.fCancellable))
			    call->answered(self, call->name, reply);
		    g_variant_unref(reply);
	    },
	    new PendingCall{this, answered, name});
}

bool CMprisFollower::Wanted(const std::string& name) const
{
	const size_t prefixLength = strlen(kNamePrefix);
	if (name.size() <= prefixLength || name.compare(0, prefixLength, kNamePrefix) != 0)
		return false;
	if (fPlayerName.empty())
		return true;
	const std::string suffix = name.substr(prefixLength);
	return suffix == fPlayerName || suffix.rfind(fPlayerName + ".", 0) == 0;
}

void CMprisFollower::NamesListed(CMprisFollower& self, const std::string&, GVariant* reply)
{
	GVariantIter* names;
	g_variant_get(reply, "(as)", &names);
	const char* name;
	while (g_variant_iter_next(names, "&s", &name)) {
		if (self.Wanted(name))
			self.Call(kBusName, kBusPath, kBusName, "GetNameOwner", g_variant_new("(s)", name),
			          "(s)", OwnerFound, name);
	}
	g_variant_iter_free(names);
}

void CMprisFollower::OwnerFound(CMprisFollower& self, const std::string& name, GVariant* reply)
{
	const char* owner;
	g_variant_get(reply, "(&s)", &owner);
	self.Track(name, owner);
}

void CMprisFollower::OwnerChanged(GDBusConnection*, const char*, const char*, const char*,
                                  const char*, GVariant* parameters, void* follower)
{
	CMprisFollower& self = *static_cast<CMprisFollower*>(follower);
	const char* name;
	const char* oldOwner;
	const char* newOwner;
	g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
	if (!self.Wanted(name))
		return;
	if (newOwner[0] == '\0')
		self.Forget(name);
	else
		self.Track(name, newOwner);
}

void CMprisFollower::Track(const std::string& name, const std::string& owner)
{
	Player& player = fPlayers[name];
	player.owner = owner;
	player.activeSince = ++fActivity;
	Call(owner.c_str(), kPlayerPath, kPropertiesInterface, "GetAll",
	     g_variant_new("(s)", kPlayerInterface), "(a{sv})", PropertiesRead, name);
}

void CMprisFollower::Forget(const std::string& name)
{
	fPlayers.erase(name);
	Choose();
}

void CMprisFollower::PropertiesRead(CMprisFollower& self, const std::string& name, GVariant* reply)
{
	GVariant* properties = g_variant_get_child_value(reply, 0);
	self.Update(name, properties);
	g_variant_unref(properties);
}

void CMprisFollower::PropertiesChanged(GDBusConnection*, const char* sender, const char*,
                                       const char*, const char*, GVariant* parameters,
                                       void* follower)
{
	CMprisFollower& self = *static_cast<CMprisFollower*>(follower);
	for (const auto& [name, player] : self.fPlayers) {
		if (player.owner != sender)
			continue;
		GVariant* changed = g_variant_get_child_value(parameters, 1);
		self.Update(name, changed);
		g_variant_unref(changed);
		// Players may only say that a property changed; then it is read anew.
		GVariantIter* invalidated;
		g_variant_get_child(parameters, 2, "as", &invalidated);
		const char* property;
		bool readAgain = false;
		while (g_variant_iter_next(invalidated, "&s", &property))
			readAgain |=
			    strcmp(property, "Metadata") == 0 || strcmp(property, "PlaybackStatus") == 0;
		g_variant_iter_free(invalidated);
		if (readAgain)
			self.Call(player.owner.c_str(), kPlayerPath, kPropertiesInterface, "GetAll",
			          g_variant_new("(s)", kPlayerInterface), "(a{sv})", PropertiesRead, name);
		// A player may own more than one name (its own and its instance's): each is told.
	}
}

void CMprisFollower::Update(const std::string& name, GVariant* properties)
{
	const auto found = fPlayers.find(name);
	if (found == fPlayers.end())
		return;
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
	if (changed) {
		player.activeSince = ++fActivity;
		Choose();
	}
}

void CMprisFollower::Choose()
{
	const std::string* chosenName = nullptr;
	const Player* chosen = nullptr;
	for (const auto& [name, player] : fPlayers) {
		if (chosen == nullptr ||
		    (player.playing != chosen->playing ? player.playing
		                                       : player.activeSince > chosen->activeSince)) {
			chosen = &player;
			chosenName = &name;
		}
	}
	const std::string title = chosen != nullptr ? chosen->title : std::string();
	// Once stopping, nobody is told any more.
	if (g_cancellable_is_cancelled(fCancellable))
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fChosen = chosenName != nullptr ? *chosenName : std::string();
		if (title == fTitle)
			return;
		fTitle = title;
	}
	if (fChanged)
		fChanged(title);
}
