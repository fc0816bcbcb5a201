// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The built add-on on an emulated LCD, for benchmarks: temporary XDG folders, a module emulator
// at 19200 bit/s (or the speed given) published as "serial1", the settings file written for its
// size and speed, the add-on loaded with dlopen and one plug-in object created (not yet
// initialised). Windows follow `displayMode` (GLOWBAR_DISPLAY): none by default, offscreen to
// have them drawn. With `portName` the settings name that port instead, and the module is there
// for another writer.

#include <mtxorb/ModuleEmulator.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TemporaryFolder.h>

#include <player/sdk/VisualizationPlugin.h>

#include <memory>

class CEmulatedAddOn
{
public:
	CEmulatedAddOn(int32 columns, int32 rows, bool title, const char* displayMode = "none",
	               int32 bitsPerSecond = CModuleEmulator::kDefaultBitsPerSecond,
	               const char* portName = "serial1");

	VisualizationPlugin& Plugin() { return *fPlugin; }
	CModuleEmulator& Module() { return fModule; }

private:
	CTemporaryFolder fFolder;
	CScopedEnvironment fConfigHome;
	CScopedEnvironment fRuntimeDir;
	CScopedEnvironment fDisplayMode;
	CModuleEmulator fModule;
	CLoadedAddOn fAddOn;
	std::unique_ptr<VisualizationPlugin> fPlugin; // goes first, before the add-on is unloaded
};

// Every band of every channel at `level`.
void fill_frame(CTestFrame& frame, uint8 level);
