// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/DesktopLaunch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <string>

namespace BPrivate {

namespace {

struct CObjectUnref
{
	void operator()(gpointer object) const { g_object_unref(object); }
};

void record_pid(GDesktopAppInfo*, GPid pid, gpointer data)
{
	*static_cast<team_id*>(data) = pid;
}

} // namespace

status_t launch_desktop_application(const char* id, const char* uri, team_id* team)
{
	std::unique_ptr<GDesktopAppInfo, CObjectUnref> application(g_desktop_app_info_new(id));
	std::string withSuffix = std::string(id) + ".desktop";
	if (application == nullptr && !g_str_has_suffix(id, ".desktop"))
		application.reset(g_desktop_app_info_new(withSuffix.c_str()));
	if (application == nullptr)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;

	GList uris = {const_cast<char*>(uri), nullptr, nullptr};
	team_id launched = -1;
	GError* error = nullptr;
	// Without G_SPAWN_DO_NOT_REAP_CHILD the spawned process is reaped for us.
	gboolean started = g_desktop_app_info_launch_uris_as_manager(
	    application.get(), uri != nullptr ? &uris : nullptr, nullptr, G_SPAWN_SEARCH_PATH, nullptr,
	    nullptr, record_pid, &launched, &error);
	if (!started) {
		g_clear_error(&error);
		return B_LAUNCH_FAILED;
	}
	if (team != nullptr)
		*team = launched;
	return B_OK;
}

} // namespace BPrivate
