// SPDX-License-Identifier: GPL-2.0-or-later

#include "TemporaryFolder.h"

#include <gio/gio.h>
#include <glib.h>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

// GLib reads the XDG folders once per process and keeps them; its own test harness moves them
// with this call, which the library exports but does not declare in its installed headers.
extern "C" void g_set_user_dirs(const gchar* first_dir_type, ...) G_GNUC_NULL_TERMINATED;

namespace {

std::string variable_or(const char* name, const std::string& fallback)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] != '\0' ? value : fallback;
}

// Tells GLib and GIO the XDG folders the environment names now, with the defaults GLib itself
// takes for those it does not name, so desktop entries, default applications and MIME types
// are looked up where a process started now would look.
void follow_xdg_environment()
{
	// GLib never frees the folders it replaces, since callers may still hold them: keep them
	// where they can be reached, as GLib means them to be.
	static std::vector<const void*>* replaced = new std::vector<const void*>;
	replaced->insert(replaced->end(), {g_get_user_config_dir(), g_get_user_data_dir(),
	                                   g_get_user_cache_dir(), g_get_user_runtime_dir(),
	                                   g_get_system_data_dirs(), g_get_system_config_dirs()});
	const std::string home = g_get_home_dir();
	const std::string configHome = variable_or("XDG_CONFIG_HOME", home + "/.config");
	const std::string dataHome = variable_or("XDG_DATA_HOME", home + "/.local/share");
	const std::string cacheHome = variable_or("XDG_CACHE_HOME", home + "/.cache");
	const std::string runtimeDir = variable_or("XDG_RUNTIME_DIR", cacheHome);
	gchar** dataDirs =
	    g_strsplit(variable_or("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/").c_str(), ":", -1);
	gchar** configDirs = g_strsplit(variable_or("XDG_CONFIG_DIRS", "/etc/xdg").c_str(), ":", -1);
	g_set_user_dirs("XDG_CONFIG_HOME", configHome.c_str(), "XDG_DATA_HOME", dataHome.c_str(),
	                "XDG_CACHE_HOME", cacheHome.c_str(), "XDG_RUNTIME_DIR", runtimeDir.c_str(),
	                "XDG_DATA_DIRS", dataDirs, "XDG_CONFIG_DIRS", configDirs, nullptr);
	g_strfreev(dataDirs);
	g_strfreev(configDirs);
	// The MIME database keeps folders of its own, taken from GLib's on first use.
	g_content_type_set_mime_dirs(nullptr);
}

} // namespace

CTemporaryFolder::CTemporaryFolder(uint32 xdg)
{
	std::string pattern = (std::filesystem::temp_directory_path() / "glowbar-test-XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make a temporary folder");
	fPath = pattern;
	if ((xdg & kXdgConfig) != 0)
		PointAt("XDG_CONFIG_HOME", ConfigHome());
	if ((xdg & kXdgRuntime) != 0) {
		PointAt("XDG_RUNTIME_DIR", RuntimeDir());
		chmod(RuntimeDir().c_str(), 0700);
	}
	if ((xdg & kXdgDesktop) != 0) {
		PointAt("XDG_DATA_HOME", DataHome());
		PointAt("XDG_DATA_DIRS", *this / "system-data");
		PointAt("XDG_CONFIG_DIRS", *this / "system-config");
	}
	if (!fVariables.empty())
		follow_xdg_environment();
}

CTemporaryFolder::~CTemporaryFolder()
{
	if (!fVariables.empty()) {
		fVariables.clear();
		follow_xdg_environment();
	}
	std::error_code ignored;
	std::filesystem::remove_all(fPath, ignored);
}

void CTemporaryFolder::PointAt(const char* variable, const std::string& folder)
{
	std::filesystem::create_directories(folder);
	fVariables.push_back(std::make_unique<CScopedEnvironment>(variable, folder));
}
