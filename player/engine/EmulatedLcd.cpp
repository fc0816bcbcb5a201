// SPDX-License-Identifier: GPL-2.0-or-later

#include "EmulatedLcd.h"

#include <module/DisplaySize.h>
#include <player/engine/PlayerOptions.h>
#include <settings/GlowbarSettings.h>

#include <SerialPort.h>
#include <TerminalText.h>

#include <cstdio>

namespace {

// Checks only the upper limits; Start and FollowSettings both ask it before they take a size from
// the settings.
bool module_size(const CGlowbarSettings& settings)
{
	return settings.fDisplayWidth <= kMaxModuleColumns && settings.fDisplayHeight <= kMaxModuleRows;
}

} // namespace

// A size of 0 columns in the options means none was given: the settings then supply both columns
// and rows. Null is returned when that size is too large or the module cannot be started or
// published.
std::unique_ptr<CEmulatedLcd> CEmulatedLcd::Start(const player_options& options)
{
	// The module the add-on expects: the size in its settings.
	CGlowbarSettings settings;
	settings.Read();
	int32 columns = options.lcdColumns;
	int32 rows = options.lcdRows;
	if (columns != 0 && (columns != settings.fDisplayWidth || rows != settings.fDisplayHeight)) {
		// The add-on draws its own size into whatever module it finds.
		fprintf(stderr,
		        "glowbar-player: the add-on is set to %dx%d; the emulated module is %dx%d\n",
		        settings.fDisplayWidth, settings.fDisplayHeight, columns, rows);
	}
	if (columns == 0) {
		columns = settings.fDisplayWidth;
		rows = settings.fDisplayHeight;
		// The add-on draws up to 76 columns; a module that wide does not exist.
		if (!module_size(settings)) {
			fprintf(stderr,
			        "glowbar-player: the add-on's settings give a %dx%d LCD, but an emulated "
			        "one has " kDisplaySizeRule "; give --emulate-lcd=COLSxROWS\n",
			        columns, rows);
			return nullptr;
		}
	}
	// At the add-on's speed, as a module the user had set to it.
	auto module = std::make_unique<CModuleEmulator>(columns, rows, settings.fSerialSpeed);
	// Publishing is tried only on a module that came up, so one status carries either failure to
	// the message below.
	status_t status = module->InitCheck();
	if (status == B_OK)
		status = module->Publish(options.portName.c_str());
	if (status != B_OK) {
		fprintf(stderr, "glowbar-player: cannot start the emulated LCD '%s': %s\n",
		        terminal_text(options.portName).c_str(), publish_failure_text(status).c_str());
		return nullptr;
	}
	if (options.verbose)
		fprintf(stderr, "glowbar-player: emulated %dx%d LCD on %s (%s)\n", columns, rows,
		        terminal_text(module->PublishedPath()).c_str(), module->SlavePath().c_str());

	set_serial_port_stand_in(options.portName.c_str());
	if (settings.fSerialDevice != options.portName.c_str())
		fprintf(stderr,
		        "glowbar-player: the add-on draws on the emulated LCD in this run; its saved "
		        "port '%s' is left as it is\n",
		        terminal_text(settings.fSerialDevice.String()).c_str());

	std::unique_ptr<CEmulatedLcd> lcd(new CEmulatedLcd(std::move(module), options.verbose));
	// Asks the option, not the local columns, which has been filled in by now. The callback keeps
	// a plain pointer: the object stays at its heap address when the unique_ptr is handed on, and
	// the destructor stops the watch.
	if (options.lcdColumns == 0) {
		BPath path;
		CGlowbarSettings::GetPath(&path);
		lcd->fSettingsWatch.Watch(path.Path() != NULL ? path.Path() : "");
		lcd->fSettingsWatch.Start([self = lcd.get()] { self->FollowSettings(); });
	}
	return lcd;
}

CEmulatedLcd::CEmulatedLcd(std::unique_ptr<CModuleEmulator> module, bool verbose)
    : fModule(std::move(module)), fVerbose(verbose)
{
}

CEmulatedLcd::~CEmulatedLcd()
{
	// Comes before the members go, because FollowSettings uses fModule from the watch's thread.
	fSettingsWatch.Stop();
	set_serial_port_stand_in(NULL);
}

void CEmulatedLcd::FollowSettings()
{
	CGlowbarSettings settings;
	// When the settings cannot be read, the module keeps its present size.
	if (settings.Read() != B_OK)
		return;
	const CModuleScreen screen = fModule->Screen();
	// A change to some other setting also leads here and needs no resize.
	if (settings.fDisplayWidth == screen.Columns() && settings.fDisplayHeight == screen.Rows())
		return;
	// The watch goes on, so a later size that fits is still taken up.
	if (!module_size(settings)) {
		fprintf(stderr,
		        "glowbar-player: the add-on is set to %dx%d now; the emulated module stays %dx%d\n",
		        settings.fDisplayWidth, settings.fDisplayHeight, screen.Columns(), screen.Rows());
		return;
	}
	// Only the size is followed; the serial speed is read from the settings in Start alone.
	fModule->Resize(settings.fDisplayWidth, settings.fDisplayHeight);
	if (fVerbose)
		fprintf(stderr, "glowbar-player: the emulated LCD is %dx%d now, as the add-on\n",
		        settings.fDisplayWidth, settings.fDisplayHeight);
}
