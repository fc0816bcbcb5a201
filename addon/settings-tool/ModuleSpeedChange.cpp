// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleSpeedChange.h"

#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/settings-tool/ModuleQuery.h>
#include <addon/settings-tool/ModuleTypes.h>
#include <module/MatrixOrbitalCommands.h>
#include <settings/GlowbarSettings.h>

#include <OS.h>

#include <cstdio>
#include <cstdlib>

namespace {

// FE 39 at the module's present speed; the module changes at once, so nothing may follow it at
// the old speed.
status_t send_speed_byte(const char* portName, int32 presentSpeed, uint8 speedByte)
{
	CMatrixOrbitalSerialDisplay display(module_data_rate(presentSpeed));
	const status_t status = display.Init(portName);
	if (status != B_OK)
		return status;
	const char command[] = {static_cast<char>(kCommandStart), static_cast<char>(kSetLineSpeed),
	                        static_cast<char>(speedByte)};
	display.Write(command, sizeof(command));
	// The display goes out of scope on return, so the wait must come first: the three bytes have
	// to leave at the old speed.
	wait_for_the_module(display);
	// This says only that the port opened and the bytes were handed over, not that the module took
	// them; the caller finds that out by asking again.
	return B_OK;
}

} // namespace

// Each question and the speed byte open the port through a display of their own, gone again when
// the call returns, so every step can use a different line speed. `settings` is changed only after
// the module has answered at the new speed.
int set_module_speed(const char* portName, int32 bitsPerSecond, std::optional<ModuleManual> manual,
                     CGlowbarSettings& settings)
{
	const int32 present = settings.fSerialSpeed;
	const module_answer before = ask_module(portName, present);
	if (!before.Answered()) {
		fprintf(stderr,
		        "glowbar-settings: no module answers on '%s' at %d bit/s, the add-on's speed "
		        "(%s); 'glowbar-settings --probe %s' looks for it at every speed\n",
		        portName, present, describe_answer(portName, before).c_str(), portName);
		return EXIT_FAILURE;
	}
	// A manual given by the user wins over the one looked up from the module's type.
	if (!manual)
		manual = module_type_manual(before.type);
	if (!manual) {
		fprintf(stderr,
		        "glowbar-settings: %s: its manuals give FE 39 two different speed tables, and "
		        "its answer does not say which is its own. Say which with --manual legacy (as "
		        "in the older manuals, where 19200 bit/s is 0x67) or --manual current (as in "
		        "the newer ones, where 19200 bit/s is 51); nothing was sent\n",
		        describe_answer(portName, before).c_str());
		return EXIT_FAILURE;
	}
	// The byte depends on the table: 19200 bit/s is 0x67 in the legacy one and 51 in the current
	// one. A speed the table lacks gives no byte, so the port is not opened and B_BAD_VALUE takes
	// the same error path as a failed open.
	const std::optional<uint8> speedByte = speed_byte(*manual, bitsPerSecond);
	const status_t sent = speedByte ? send_speed_byte(portName, present, *speedByte) : B_BAD_VALUE;
	if (sent != B_OK) {
		fprintf(stderr, "glowbar-settings: can't send the speed to '%s': %s\n", portName,
		        status_text(sent));
		return EXIT_FAILURE;
	}
	if (ask_module(portName, bitsPerSecond).Answered()) {
		// Set before the write, so after a failed write the caller's object holds the new speed
		// although the call returns failure.
		settings.fSerialSpeed = bitsPerSecond;
		const status_t written = settings.Write();
		if (written != B_OK) {
			fprintf(stderr,
			        "glowbar-settings: the module on '%s' runs at %d bit/s now, but the "
			        "settings could not be written (%s): give 'glowbar-settings --speed %d'\n",
			        portName, bitsPerSecond, status_text(written), bitsPerSecond);
			return EXIT_FAILURE;
		}
		printf("%s: the module runs at %d bit/s now (the %s manual's table), and so does the "
		       "add-on\n",
		       portName, bitsPerSecond, module_manual_name(*manual));
		return EXIT_SUCCESS;
	}
	// Silence at the new speed has two causes, told apart here: going from 19200 to 9600, an
	// answer at 19200 means the module ignored the change, and none there either means its speed
	// is unknown.
	if (ask_module(portName, present).Answered()) {
		fprintf(stderr,
		        "glowbar-settings: the module on '%s' kept its speed: it still answers at %d "
		        "bit/s, and the add-on's setting stays %d bit/s\n",
		        portName, present, present);
		return EXIT_FAILURE;
	}
	fprintf(stderr,
	        "glowbar-settings: the module on '%s' answers at neither %d nor %d bit/s now; the "
	        "add-on's setting stays %d bit/s. 'glowbar-settings --probe %s' looks for it at "
	        "every speed; when it answers at none, power it up with its manual override jumper "
	        "set: it then runs at 19200 bit/s ('glowbar-settings --speed 19200') and takes FE 39 "
	        "again once the jumper is off\n",
	        portName, bitsPerSecond, present, present, portName);
	return EXIT_FAILURE;
}
