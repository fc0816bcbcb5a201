// SPDX-License-Identifier: GPL-2.0-or-later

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

struct PendingCall
{
	CMprisFollower* follower;
	void (*answered)(CMprisFollower&, const std::string&, GVariant*);
	std::string name;
};

} // namespace

CMprisFollower::CMprisFollower(const std::string& playerName, TitleHook changed, BusHook bus)
    : fPlayerName(playerName.rfind(kNamePrefix, 0) == 0 ? playerName.substr(strlen(kNamePrefix))
                                                        : playerName),
      fChanged(std::move(changed)), fBusChanged(std::move(bus)), fContext(g_main_context_new()),
      fLoop(g_main_loop_new(fContext, FALSE)), fCancellable(g_cancellable_new()),
      fPlayers(fPlayerName, [this](const std::string& name, const std::string& owner) {
	      ReadProperties(name, owner);
      })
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
	fTimeout = timeout;
	fThread = std::thread(&CMprisFollower::Run, this);
	std::unique_lock<std::mutex> lock(fLock);
	// The thread keeps the time-out itself; this is for a bus address lookup that hangs.
	if (!fStarted.wait_for(lock, std::chrono::microseconds(timeout + 1000000),
	                       [this] { return !fStarting; })) {
		fStarting = false;
		fFailure =
		    "no session bus: no answer within " + std::to_string(timeout / 1000000) + " seconds";
	}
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

bool CMprisFollower::Finished(const std::string& failure)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (!fStarting)
		return false;
	fStarting = false;
	fFailure = failure;
	fStarted.notify_all();
	return true;
}

void CMprisFollower::Run()
{
	g_main_context_push_thread_default(fContext);
	Connect();
	g_main_loop_run(fLoop);

	// Cancelled calls still answer; the loop runs until they all have.
	g_cancellable_cancel(fCancellable);
	if (fAttempt != nullptr)
		g_cancellable_cancel(fAttempt);
	while (fPendingCalls > 0)
		g_main_context_iteration(fContext, TRUE);
	for (GSource* timer : {fConnectTimer, fRetryTimer}) {
		if (timer != nullptr) {
			g_source_destroy(timer);
			g_source_unref(timer);
		}
	}
	Disconnect();
	// Whatever the closed connection left queued for this context.
	while (g_main_context_iteration(fContext, FALSE)) {
	}
	g_main_context_pop_thread_default(fContext);
}

void CMprisFollower::Connect()
{
	GError* error = nullptr;
	gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, fCancellable, &error);
	if (address == nullptr) {
		const std::string failure = std::string("no session bus: ") + error->message;
		g_error_free(error);
		Lost(failure);
		return;
	}

	// A bus that takes the connection but never answers must not hold the player up.
	fAttempt = g_cancellable_new();
	fConnectTimer = g_timeout_source_new(guint(fTimeout / 1000));
	g_source_set_callback(
	    fConnectTimer,
	    [](gpointer attempt) {
		    g_cancellable_cancel(static_cast<GCancellable*>(attempt));
		    return G_SOURCE_REMOVE;
	    },
	    fAttempt, nullptr);
	g_source_attach(fConnectTimer, fContext);

	fPendingCalls++;
	g_dbus_connection_new_for_address(
	    address,
	    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
	                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
	    nullptr, fAttempt,
	    [](GObject*, GAsyncResult* result, gpointer data) {
		    CMprisFollower& self = *static_cast<CMprisFollower*>(data);
		    self.fPendingCalls--;
		    g_source_destroy(self.fConnectTimer);
		    g_source_unref(self.fConnectTimer);
		    self.fConnectTimer = nullptr;
		    g_object_unref(self.fAttempt);
		    self.fAttempt = nullptr;
		    GError* error = nullptr;
		    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
		    if (g_cancellable_is_cancelled(self.fCancellable)) {
			    if (connection != nullptr)
				    g_object_unref(connection);
			    if (error != nullptr)
				    g_error_free(error);
			    return;
		    }
		    if (connection != nullptr) {
			    self.Connected(connection);
			    return;
		    }
		    const bool timedOut = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
		    self.Lost(std::string("no session bus: ") +
		              (timedOut ? "no answer in time" : error->message));
		    g_error_free(error);
	    },
	    this);
	g_free(address);
}

void CMprisFollower::Connected(GDBusConnection* connection)
{
	fConnection = connection;
	fClosedHandler = g_signal_connect(connection, "closed", G_CALLBACK(Closed), this);
	// Subscribed before the names are listed, so no player that comes meanwhile is missed.
	fOwnerChanges = g_dbus_connection_signal_subscribe(
	    connection, kBusName, kBusName, "NameOwnerChanged", kBusPath, "org.mpris.MediaPlayer2",
	    G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE, OwnerChanged, this, nullptr);
	fPropertyChanges = g_dbus_connection_signal_subscribe(
	    connection, nullptr, kPropertiesInterface, "PropertiesChanged", kPlayerPath,
	    kPlayerInterface, G_DBUS_SIGNAL_FLAGS_NONE, PropertiesChanged, this, nullptr);
	Call(kBusName, kBusPath, kBusName, "ListNames", nullptr, "(as)", NamesListed, std::string());
	BusChanged(std::string());
}

void CMprisFollower::Disconnect()
{
	if (fConnection == nullptr)
		return;
	g_signal_handler_disconnect(fConnection, fClosedHandler);
	g_dbus_connection_signal_unsubscribe(fConnection, fOwnerChanges);
	g_dbus_connection_signal_unsubscribe(fConnection, fPropertyChanges);
	g_dbus_connection_close_sync(fConnection, nullptr, nullptr);
	g_object_unref(fConnection);
	fConnection = nullptr;
}

void CMprisFollower::Closed(GDBusConnection*, int, GError* error, void* follower)
{
	CMprisFollower& self = *static_cast<CMprisFollower*>(follower);
	const std::string failure =
	    std::string("no session bus: ") +
	    (error != nullptr ? error->message : "the bus closed the connection");
	self.Disconnect();
	self.Lost(failure);
}

void CMprisFollower::Lost(const std::string& failure)
{
	if (g_cancellable_is_cancelled(fCancellable))
		return;
	fPlayers.Clear();
	Choose();
	BusChanged(failure);
	fRetryTimer = g_timeout_source_new(guint(kRetryInterval / 1000));
	g_source_set_callback(
	    fRetryTimer,
	    [](gpointer data) {
		    CMprisFollower& self = *static_cast<CMprisFollower*>(data);
		    g_source_unref(self.fRetryTimer);
		    self.fRetryTimer = nullptr;
		    self.Connect();
		    return G_SOURCE_REMOVE;
	    },
	    this, nullptr);
	g_source_attach(fRetryTimer, fContext);
}

void CMprisFollower::BusChanged(const std::string& failure)
{
	const bool connected = failure.empty();
	// A retry that fails as the last one did says nothing new.
	if (fBusKnown && connected == fBusConnected)
		return;
	const bool first = !fBusKnown;
	fBusKnown = true;
	fBusConnected = connected;
	if (!(first && Finished(failure)) && fBusChanged)
		fBusChanged(failure);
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

void CMprisFollower::NamesListed(CMprisFollower& self, const std::string&, GVariant* reply)
{
	GVariantIter* names;
	g_variant_get(reply, "(as)", &names);
	const char* name;
	while (g_variant_iter_next(names, "&s", &name)) {
		if (self.fPlayers.Wanted(name))
			self.Call(kBusName, kBusPath, kBusName, "GetNameOwner", g_variant_new("(s)", name),
			          "(s)", OwnerFound, name);
	}
	g_variant_iter_free(names);
}

void CMprisFollower::OwnerFound(CMprisFollower& self, const std::string& name, GVariant* reply)
{
	const char* owner;
	g_variant_get(reply, "(&s)", &owner);
	self.fPlayers.Track(name, owner);
}

void CMprisFollower::OwnerChanged(GDBusConnection*, const char*, const char*, const char*,
                                  const char*, GVariant* parameters, void* follower)
{
	CMprisFollower& self = *static_cast<CMprisFollower*>(follower);
	if (self.fPlayers.OwnerChanged(parameters))
		self.Choose();
}

void CMprisFollower::ReadProperties(const std::string& name, const std::string& owner)
{
	Call(owner.c_str(), kPlayerPath, kPropertiesInterface, "GetAll",
	     g_variant_new("(s)", kPlayerInterface), "(a{sv})", PropertiesRead, name);
}

void CMprisFollower::PropertiesRead(CMprisFollower& self, const std::string& name, GVariant* reply)
{
	if (self.fPlayers.PropertiesRead(name, reply))
		self.Choose();
}

void CMprisFollower::PropertiesChanged(GDBusConnection*, const char* sender, const char*,
                                       const char*, const char*, GVariant* parameters,
                                       void* follower)
{
	CMprisFollower& self = *static_cast<CMprisFollower*>(follower);
	if (self.fPlayers.PropertiesChanged(sender != nullptr ? sender : "", parameters))
		self.Choose();
}

void CMprisFollower::Choose()
{
	const CMprisPlayers::Choice choice = fPlayers.Chosen();
	// Once stopping, nobody is told any more.
	if (g_cancellable_is_cancelled(fCancellable))
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fChosen = choice.name;
		if (choice.title == fTitle)
			return;
		fTitle = choice.title;
	}
	if (fChanged)
		fChanged(choice.title);
}
