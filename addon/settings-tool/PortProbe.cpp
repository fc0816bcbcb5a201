// SPDX-License-Identifier: GPL-2.0-or-later

#include "PortProbe.h"

#include <addon/display/LcddAddress.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/settings-tool/LcddReport.h>
#include <addon/settings-tool/ModuleQuery.h>
#include <module/ModuleSpeeds.h>

#include <OS.h>
#include <SerialPort.h>
#include <TerminalText.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The questions asked at a wrong speed reached the module as noise, which it may show.
void clear_screen(const char* portName, int32 bitsPerSecond)
{
	// The port is opened anew at the speed that answered. When that fails the screen stays as it
	// is, as the answer already found still counts.
	CMatrixOrbitalSerialDisplay display(module_data_rate(bitsPerSecond));
	if (display.Init(portName) != B_OK)
		return;
	display.Clear();
	// Has to come before the display goes out of scope at the end of this function.
	wait_for_the_module(display);
}

// Asks at each speed, fastest first, until the module answers; the speed it answered at.
module_answer find_module(const char* portName, int32* speed)
{
	module_answer result;
	for (auto fastest = kModuleSpeeds.rbegin(); fastest != kModuleSpeeds.rend(); ++fastest) {
		result = ask_module(portName, *fastest);
		*speed = *fastest;
		// A port that does not open does not open at any speed.
		if (result.status != B_OK || result.Answered())
			break;
	}
	// back() is the first speed asked, so an answer there came before any question at a wrong
	// speed and there is no noise to clear.
	if (result.Answered() && *speed != kModuleSpeeds.back())
		clear_screen(portName, *speed);
	// When nothing answers, this is the result of the last speed asked.
	return result;
}

} // namespace

int probe_ports(const char* portName, int32 configuredSpeed)
{
	std::vector<std::string> names;
	if (portName != NULL)
		names.push_back(portName);
	else {
		names = serial_device_names();
		// LCDd joins the list only if it answers now; the loop then asks it again for its line.
		lcdd_server server;
		if (lcdd_answers(kLcddLocalName, kLcddAnswerTimeout, &server) == B_OK)
			names.push_back(kLcddLocalName);
	}
	bool answered = false;
	for (const std::string& name : names) {
		if (is_lcdd_port_name(name.c_str())) {
			lcdd_server server;
			const status_t status = lcdd_answers(name.c_str(), kLcddAnswerTimeout, &server);
			answered = answered || status == B_OK;
			const std::string line =
			    name + ": " + (status == B_OK ? lcdd_report(server) : status_text(status));
			printf("%s\n", terminal_text(line).c_str());
			// Each line goes out before the next port is asked, even when stdout is a pipe.
			fflush(stdout);
			continue;
		}
		// Without an answer this ends up as the last speed tried, so it is used only under
		// Answered().
		int32 speed = 0;
		const module_answer result = find_module(name.c_str(), &speed);
		std::string line = name + ": " + describe_answer(name.c_str(), result);
		if (result.Answered()) {
			answered = true;
			line += ", at " + std::to_string(speed) + " bit/s";
			if (speed != configuredSpeed)
				line += "; the add-on is set to " + std::to_string(configuredSpeed) +
				        ": glowbar-settings --speed " + std::to_string(speed);
		}
		printf("%s\n", terminal_text(line).c_str());
		fflush(stdout);
	}
	// One answer, from a module or LCDd, is enough for success; silent ports beside it do not
	// change the status.
	return answered ? EXIT_SUCCESS : EXIT_FAILURE;
}
