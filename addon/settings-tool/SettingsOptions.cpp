// SPDX-License-Identifier: GPL-2.0-or-later

#include "SettingsOptions.h"

#include <addon/display/LcddAddress.h>
#include <addon/settings-tool/PortList.h>

#include <cmdline/CommandLine.h>
#include <cmdline/OptionParser.h>
#include <module/DisplaySize.h>

#include <SerialPort.h>

#include <cstring>
#include <string>

// Turns the command line into a settings_options and refuses options that do not go together. The
// rules check an option's text and write the value into a field they hold by reference, so the
// options must outlive the parser. parse_settings_options() runs the parser over the rules, then
// checks the options against each other and takes a leftover word as a command's PORT. The usage
// text joins kDisplaySizeRule and kModuleSpeedList at compile time, so both must stay string
// literals.
const char* const kSettingsUsage =
    "usage: glowbar-settings [--size COLSxROWS] [--port NAME] [--title on|off] [--speed N]\n"
    "       glowbar-settings --list-ports | --probe [PORT] | --test [PORT]\n"
    "       glowbar-settings --set-module-speed N [--manual legacy|current] [PORT]\n"
    "       glowbar-settings --help | --version\n"
    "\n"
    "Without options, prints the Glowbar LCD settings. With options, changes them and writes\n"
    "the settings file; the add-on reads it when the player loads it.\n"
    "\n"
    "  --size COLSxROWS  display size, " kDisplaySizeRule " (the modules: 20x2, 40x2,\n"
    "                    20x4, 40x4)\n"
    "  --port NAME       serial device: a name from --list-ports, or a path; or LCDd:\n"
    "                    lcdproc (on this machine) or lcdproc://HOST[:PORT]\n"
    "  --title on|off    show the song title on the top row\n"
    "  --speed N         the line's speed in bit/s, " kModuleSpeedList ";\n"
    "                    the module must be set to the same (--set-module-speed)\n"
    "  --list-ports      print the serial devices found, and LCDd on this machine\n"
    "  --probe [PORT]    ask each port (or PORT) whether a Matrix Orbital module answers,\n"
    "                    at every speed, fastest first, or LCDd; exit status 0 when one did\n"
    "  --test [PORT]     show a test screen on the configured port (or PORT) for a few\n"
    "                    seconds, then clear it\n"
    "  --set-module-speed N  move the module on the configured port (or PORT) to N bit/s\n"
    "                    (FE 39) and, when it answers there, set the add-on to N too\n"
    "  --manual legacy|current  the module manual's speed table, for modules whose\n"
    "                    manuals differ (the LK204-25)\n"
    "  --help            this text\n"
    "  --version         the program's version\n";

namespace {

// A port's name as the settings file keeps it. "serial0" is the old numbering's mistake,
// unless something of that name exists (a Raspberry Pi names its main UART /dev/serial0).
option_rule port_rule(std::string& port)
{
	return {"", [&port](const char* value, std::string& refusal) {
		        // An empty name is refused, as an empty port in settings_options means no change.
		        // The length limit leaves room for the ending null byte.
		        if (value[0] == '\0' || strlen(value) >= B_PATH_NAME_LENGTH)
			        return false;
		        // Parsed only to check it: the port keeps the text as it was typed.
		        lcdd_address address;
		        if (is_lcdd_port_name(value) && parse_lcdd_address(value, &address) != B_OK) {
			        refusal = std::string("bad LCDd address '") + value +
			                  "': give lcdproc or lcdproc://HOST[:PORT]";
			        return false;
		        }
		        std::string target;
		        // Only B_ENTRY_NOT_FOUND refuses serial0. With another result, such as
		        // B_NOT_A_TERMINAL, the name is kept.
		        if (strcmp(value, "serial0") == 0 &&
		            port_target(value, &target) == B_ENTRY_NOT_FOUND) {
			        refusal =
			            std::string("there is no port '") + value + "': the first port is serial1";
			        return false;
		        }
		        // Assigned last, so a refused name leaves the port as it was.
		        port = value;
		        return true;
	        }};
}

// Serves --speed and --set-module-speed, each with its own field. In both fields 0 means not
// given, so kModuleSpeeds must not contain 0.
option_rule speed_rule(int32& speed)
{
	return {kModuleSpeedList, [&speed](const char* value, std::string&) {
		        for (const int32 known : kModuleSpeeds) {
			        // Compares text, not numbers: a known speed written with a leading zero, a
			        // plus sign or a unit behind it does not match.
			        if (std::to_string(known) == value) {
				        speed = known;
				        return true;
			        }
		        }
		        return false;
	        }};
}

option_rule manual_rule(std::optional<ModuleManual>& manual)
{
	return {"legacy or current", [&manual](const char* value, std::string&) {
		        // An unknown name gives an empty optional, and that is what refuses the value.
		        manual = module_manual_named(value);
		        return manual.has_value();
	        }};
}

} // namespace

bool parse_settings_options(int argc, char** argv, settings_options& options, std::string& error)
{
	COptionParser line(COptionParser::kFirst);
	line.Flag("help", options.help)
	    .Ends()
	    .Flag("version", options.version)
	    .Ends()
	    .Flag("list-ports", options.listPorts)
	    .Ends()
	    .Flag("probe", options.probe)
	    .Ends()
	    .Flag("test", options.test)
	    .Ends()
	    .Value("size", display_size_rule(options.columns, options.rows),
	           "bad size '{value}': give {takes}")
	    .Value("port", port_rule(options.port), "bad port name '{value}'")
	    .Value("title", on_off_rule(options.title), "bad title setting '{value}': give {takes}")
	    .Value("speed", speed_rule(options.speed), "bad speed '{value}': give {takes}")
	    .Value("set-module-speed", speed_rule(options.moduleSpeed),
	           "bad speed '{value}': give {takes}")
	    .Value("manual", manual_rule(options.manual), "bad manual '{value}': give {takes}");
	// The checks below compare options with each other, so they run only once each value has
	// passed its own rule.
	if (!line.Parse(argc, argv, error))
		return false;
	int rest = line.Rest();
	// Changes() covers size, port, title and speed, so "--title on" beside --set-module-speed is
	// refused just as --speed is.
	if (options.moduleSpeed != 0 && options.Changes()) {
		error = "--set-module-speed sets the speed itself; give the other changes apart";
		return false;
	}
	if (options.manual && options.moduleSpeed == 0) {
		error = "--manual goes with --set-module-speed";
		return false;
	}
	if (options.probe || options.test || options.moduleSpeed != 0) {
		// The port comes apart, as a file would: "--probe serial2".
		if (rest < argc && !looks_like_option(argv[rest]))
			options.commandPort = argv[rest++];
		// What remains after PORT is a mistake: "--probe serial2 serial3" is refused at serial3. A
		// word that looks like an option is not taken as PORT and is refused here too.
		if (rest < argc) {
			error = std::string("unexpected '") + argv[rest] + "'";
			return false;
		}
	} else if (rest < argc && !(options.help || options.version || options.listPorts)) {
		// A leftover word is refused here when no command was given; --help, --version and
		// --list-ports pass over what follows them.
		error = std::string("unknown option '") + argv[rest] + "'";
		return false;
	}
	return true;
}
