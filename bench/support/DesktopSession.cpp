// SPDX-License-Identifier: GPL-2.0-or-later

#include "DesktopSession.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

CDesktopSession::CDesktopSession()
    : fConfig(fRoot / "config"), fRuntime(fRoot / "runtime"), fServer(fRoot / "services"),
      fBus(fRoot / "services")
{
	std::filesystem::create_directory(fConfig);
	mkdir(fRuntime.c_str(), 0700);
	setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
	fEnvironment = {{"XDG_CONFIG_HOME", fConfig},
	                {"XDG_RUNTIME_DIR", fRuntime},
	                {"PULSE_SERVER", fServer.Address()},
	                {"DBUS_SESSION_BUS_ADDRESS", fBus.Address()},
	                {"GLOWBAR_DISPLAY", "none"},
	                {"DISPLAY", ""},
	                {"WAYLAND_DISPLAY", ""}};
}

bool CDesktopSession::Start()
{
	if (fServer.Start() && fBus.Start())
		return true;
	std::fprintf(stderr, "glowbar-bench: no sound server or session bus: %s\n",
	             fServer.Log().c_str());
	return false;
}

std::string CDesktopSession::PortLink(const std::string& name) const
{
	return fRuntime + "/glowbar/ports/" + name;
}
