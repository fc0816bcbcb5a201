// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-settings: prints the add-on's settings, changes them, lists, probes and tests the
// serial ports.

#include <addon/display/LcddAddress.h>
#include <addon/settings-tool/LcddReport.h>
#include <addon/settings-tool/ModuleSpeedChange.h>
#include <addon/settings-tool/PortList.h>
#include <addon/settings-tool/PortProbe.h>
#include <addon/settings-tool/SettingsOptions.h>
#include <addon/settings-tool/TestScreen.h>

#include <cmdline/CommandLine.h>
#include <settings/GlowbarSettings.h>

#include <SerialPort.h>
#include <TerminalText.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kProgram = "glowbar-settings";

// A name that leads nowhere now may still be right (an adapter not plugged in yet): it is kept,
// with a word to the user.
void warn_about_port(const char* name)
{
	if (is_lcdd_port_name(name)) {
		lcdd_server server;
		const status_t status = lcdd_answers(name, kLcddAnswerTimeout, &server);
		if (status != B_OK)
			fprintf(stderr, "glowbar-settings: warning: no LCDd answers at '%s' now (%s)\n", name,
			        status_text(status));
		return;
	}
	std::string target;
	const status_t status = port_target(name, &target);
	if (status == B_OK)
		return;
	fprintf(stderr,
	        "glowbar-settings: warning: '%s' does not lead to a terminal device now (%s: %s)\n",
	        terminal_text(name).c_str(), terminal_text(target.empty() ? name : target).c_str(),
	        status == B_NOT_A_TERMINAL ? "not a terminal device" : status_text(status));
}

void print_settings(const CGlowbarSettings& settings)
{
	printf("size: %dx%d\n", settings.fDisplayWidth, settings.fDisplayHeight);
	printf("port: %s\n", terminal_text(settings.fSerialDevice.String()).c_str());
	printf("title: %s\n", settings.fDisplaySongInfo ? "on" : "off");
	printf("speed: %d\n", int(settings.fSerialSpeed));
}

} // namespace

int main(int argc, char** argv)
{
	settings_options options;
	std::string error;
	if (!parse_settings_options(argc, argv, options, error))
		return usage_error(kProgram, error);
	if (options.help) {
		fputs(kSettingsUsage, stdout);
		return EXIT_SUCCESS;
	}
	if (options.version)
		return print_version(kProgram);
	if (options.listPorts) {
		// An unsafe ports folder is left out; the user is told why, to mend it.
		BPath folder;
		std::string refusal;
		if (serial_ports_folder(&folder, false, &refusal) == B_PERMISSION_DENIED)
			fprintf(stderr, "glowbar-settings: published ports left out: %s\n",
			        terminal_text(refusal).c_str());
		print_ports(stdout);
		CGlowbarSettings settings;
		settings.Read();
		printf("the add-on's port: %s at %d bit/s\n",
		       terminal_text(settings.fSerialDevice.String()).c_str(), int(settings.fSerialSpeed));
		return EXIT_SUCCESS;
	}
	CGlowbarSettings settings;
	settings.Read();
	if (options.probe)
		return probe_ports(options.commandPort, settings.fSerialSpeed);
	if (options.moduleSpeed != 0)
		return set_module_speed(options.commandPort != NULL ? options.commandPort
		                                                    : settings.fSerialDevice.String(),
		                        options.moduleSpeed, options.manual, settings);
	if (options.test)
		return show_test_screen(
		    options.commandPort != NULL ? options.commandPort : settings.fSerialDevice.String(),
		    settings.fDisplayWidth, settings.fDisplayHeight, settings.fSerialSpeed);

	if (options.columns != 0) {
		settings.fDisplayWidth = static_cast<int8>(options.columns);
		settings.fDisplayHeight = static_cast<int8>(options.rows);
	}
	if (!options.port.empty()) {
		settings.fSerialDevice = options.port.c_str();
		warn_about_port(options.port.c_str());
	}
	if (options.title)
		settings.fDisplaySongInfo = *options.title;
	if (options.speed != 0)
		settings.fSerialSpeed = options.speed;
	if (options.Changes()) {
		const status_t status = settings.Write();
		if (status != B_OK) {
			BPath path;
			CGlowbarSettings::GetPath(&path);
			fprintf(stderr, "glowbar-settings: can't write '%s': %s\n",
			        terminal_text(path.Path() != NULL ? path.Path() : "the settings file").c_str(),
			        status_text(status));
			return EXIT_FAILURE;
		}
	}
	print_settings(settings);
	return EXIT_SUCCESS;
}
