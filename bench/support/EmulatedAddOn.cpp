// SPDX-License-Identifier: GPL-2.0-or-later

#include "EmulatedAddOn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

CModuleEmulator& published(CModuleEmulator& module)
{
	if (module.InitCheck() != B_OK || module.Publish("serial1") != B_OK) {
		std::fprintf(stderr, "glowbar-bench: cannot start the emulated LCD\n");
		std::exit(1);
	}
	return module;
}

} // namespace

CEmulatedAddOn::CEmulatedAddOn(int32 columns, int32 rows, bool title, const char* displayMode,
                               int32 bitsPerSecond, const char* portName)
    : fConfigHome("XDG_CONFIG_HOME", fFolder.Path()),
      fRuntimeDir("XDG_RUNTIME_DIR", fFolder.Path()), fDisplayMode("GLOWBAR_DISPLAY", displayMode),
      fModule(columns, rows, bitsPerSecond)
{
	published(fModule);
	write_settings(columns, rows, portName, title, bitsPerSecond);
	fPlugin = fAddOn.NewPlugin();
}

void fill_frame(CTestFrame& frame, uint8 level)
{
	std::fill(frame.bands.begin(), frame.bands.end(), level);
}
