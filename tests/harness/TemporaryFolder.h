// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Test fixtures for the real file system: a fresh folder removed with everything in it, which
// can stand in for the user's XDG folders, and an environment variable set for one scope.

#include <SupportDefs.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CScopedEnvironment
{
public:
	// value NULL: the variable is unset for the scope.
	CScopedEnvironment(const char* name, const char* value) : fName(name)
	{
		if (const char* old = getenv(name))
			fOldValue = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	CScopedEnvironment(const char* name, const std::string& value)
	    : CScopedEnvironment(name, value.c_str())
	{
	}
	~CScopedEnvironment()
	{
		if (fOldValue)
			setenv(fName.c_str(), fOldValue->c_str(), 1);
		else
			unsetenv(fName.c_str());
	}
	CScopedEnvironment(const CScopedEnvironment&) = delete;
	CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
	std::string fName;
	std::optional<std::string> fOldValue;
};

// Which of the user's XDG folders a CTemporaryFolder stands in for, as subfolders of its own.
enum : uint32
{
	kXdgConfig = 1 << 0,  // XDG_CONFIG_HOME: config
	kXdgRuntime = 1 << 1, // XDG_RUNTIME_DIR: runtime, the user's alone as the system makes it
	// XDG_DATA_HOME, XDG_DATA_DIRS and XDG_CONFIG_DIRS: data, system-data and system-config, so
	// no application, MIME type or default of the machine's desktop is found.
	kXdgDesktop = 1 << 2,
};

class CTemporaryFolder
{
public:
	// The variables named by `xdg` point into the folder until it is removed, and get back
	// their values (or are unset again) then; GLib and GIO in this process follow both moves.
	explicit CTemporaryFolder(uint32 xdg = 0);
	~CTemporaryFolder();
	CTemporaryFolder(const CTemporaryFolder&) = delete;
	CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

	std::string ConfigHome() const { return *this / "config"; }
	std::string RuntimeDir() const { return *this / "runtime"; }
	std::string DataHome() const { return *this / "data"; }
	// Where serial ports are published for the user, under the runtime folder.
	std::string PortsFolder() const { return RuntimeDir() + "/glowbar/ports"; }
	// The add-on's settings file under the configuration folder.
	std::string SettingsFile() const
	{
		return ConfigHome() + "/Kv-Amp/VisPlugin_Glowbar.preferences";
	}

private:
	void PointAt(const char* variable, const std::string& folder);

	std::string fPath;
	std::vector<std::unique_ptr<CScopedEnvironment>> fVariables;
};
