// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleFirmware.h>
#include <mtxorb/ModuleModel.h>

#include <SupportDefs.h>

#include <string>

// What mtxorb-emu was asked to do.
struct emulator_options
{
	std::string name;
	int32 columns = 20;
	int32 rows = 2;
	int32 bitsPerSecond = 19200;
	ModuleModel model = kDefaultModuleModel;
	module_firmware firmware;
	bool show = false;
	std::string capture;
	std::string captureTimed;
	std::string screen;
	std::string png;
	int32 pngWidth = 0; // 0: a size that gives each dot four pixels
	int32 pngHeight = 0;
	std::string stats;
	double duration = 0; // 0: until a signal ends it
	bool help = false;
	bool version = false;
};

// False with a message in `error` when the command line is not one mtxorb-emu understands.
bool parse_options(int argc, char** argv, emulator_options& options, std::string& error);

extern const char* const kUsage;
