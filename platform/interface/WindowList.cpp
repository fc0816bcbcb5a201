// SPDX-License-Identifier: GPL-2.0-or-later

#include "WindowList.h"

#include "private/DisplayServer.h"

std::vector<window_record> list_windows()
{
	std::vector<window_record> windows;
	for (const glowbar_interface::CWindowInfo& info :
	     glowbar_interface::CDisplayServer::Default().Windows())
		windows.push_back({info.window, info.title, info.frame, info.visible});
	return windows;
}
