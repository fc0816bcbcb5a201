// glowbar-settings: prints the add-on's settings, changes them, lists, probes and tests the
// serial ports.

#include <addon/settings-tool/PortList.h>
#include <addon/settings-tool/PortProbe.h>
#include <addon/settings-tool/TestScreen.h>

#include <cmdline/CommandLine.h>
#include <module/DisplaySize.h>
#include <settings/GlowbarSettings.h>

#include <SerialPort.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

const char* const kUsage =
    "usage: glowbar-settings [--size COLSxROWS] [--port NAME] [--title on|off]\n"
    "       glowbar-settings --list-ports | --probe [PORT] | --test [PORT]\n"
    "       glowbar-settings --help | --version\n"
    "\n"
    "Without options, prints the Glowbar LCD settings. With options, changes them and writes\n"
    "the settings file; the add-on reads it when the player loads it.\n"
    "\n"
    "  --size COLSxROWS  display size, " kDisplaySizeRule " (the modules: 20x2, 40x2,\n"
    "                    20x4, 40x4)\n"
    "  --port NAME       serial device: a name from --list-ports, or a path\n"
    "  --title on|off    show the song title on the top row\n"
    "  --list-ports      print the serial devices found\n"
    "  --probe [PORT]    ask each port (or PORT) whether a Matrix Orbital module answers;\n"
    "                    exit status 0 when one did\n"
    "  --test [PORT]     show a test screen on the configured port (or PORT) for a few\n"
    "                    seconds, then clear it\n"
    "  --help            this text\n"
    "  --version         the program's version\n";

struct Changes
{
	std::optional<int> columns;
	std::optional<int> rows;
	std::optional<const char*> port;
	std::optional<bool> title;
};

constexpr const char* kProgram = "glowbar-settings";

int usage_error(const std::string& what)
{
	return ::usage_error(kProgram, what);
}

// "serial0" is the old numbering's mistake, unless something of that name exists (a Raspberry
// Pi names its main UART /dev/serial0).
bool port_name_usable(const char* name)
{
	std::string target;
	return strcmp(name, "serial0") != 0 || port_target(name, &target) != B_ENTRY_NOT_FOUND;
}

// A name that leads nowhere now may still be right (an adapter not plugged in yet): it is kept,
// with a word to the user.
void warn_about_port(const char* name)
{
	std::string target;
	const status_t status = port_target(name, &target);
	if (status == B_OK)
		return;
	fprintf(stderr,
	        "glowbar-settings: warning: '%s' does not lead to a terminal device now (%s: %s)\n",
	        name, target.empty() ? name : target.c_str(),
	        status == B_NOT_A_TERMINAL ? "not a terminal device" : status_text(status));
}

void print_settings(const CGlowbarSettings& settings)
{
	printf("size: %dx%d\n", settings.fDisplayWidth, settings.fDisplayHeight);
	printf("port: %s\n", settings.fSerialDevice.String());
	printf("title: %s\n", settings.fDisplaySongInfo ? "on" : "off");
}

} // namespace

int main(int argc, char** argv)
{
	Changes changes;
	for (int i = 1; i < argc; i++) {
		const char* option = argv[i];
		if (strcmp(option, "--help") == 0) {
			fputs(kUsage, stdout);
			return EXIT_SUCCESS;
		}
		if (strcmp(option, "--version") == 0)
			return print_version(kProgram);
		if (strcmp(option, "--list-ports") == 0) {
			// An unsafe ports folder is left out; the user is told why, to mend it.
			BPath folder;
			std::string refusal;
			if (serial_ports_folder(&folder, false, &refusal) == B_PERMISSION_DENIED)
				fprintf(stderr, "glowbar-settings: published ports left out: %s\n",
				        refusal.c_str());
			print_ports(stdout);
			return EXIT_SUCCESS;
		}
		if (strcmp(option, "--probe") == 0 || strcmp(option, "--test") == 0) {
			const char* port = i + 1 < argc && !looks_like_option(argv[i + 1]) ? argv[++i] : NULL;
			if (i + 1 < argc)
				return usage_error(std::string("unexpected '") + argv[i + 1] + "'");
			if (strcmp(option, "--probe") == 0)
				return probe_ports(port);
			CGlowbarSettings settings;
			settings.Read();
			return show_test_screen(port != NULL ? port : settings.fSerialDevice.String(),
			                        settings.fDisplayWidth, settings.fDisplayHeight);
		}
		const bool takesValue = strcmp(option, "--size") == 0 || strcmp(option, "--port") == 0 ||
		                        strcmp(option, "--title") == 0;
		if (!takesValue)
			return usage_error(std::string("unknown option '") + option + "'");
		if (i + 1 >= argc || looks_like_option(argv[i + 1]))
			return usage_error(std::string("option '") + option + "' needs a value");
		const char* value = argv[++i];
		if (strcmp(option, "--size") == 0) {
			int32 columns, rows;
			if (!parse_display_size(value, columns, rows))
				return usage_error(std::string("bad size '") + value +
				                   "': give COLSxROWS, " kDisplaySizeRule);
			changes.columns = columns;
			changes.rows = rows;
		} else if (strcmp(option, "--port") == 0) {
			if (value[0] == '\0' || strlen(value) >= B_PATH_NAME_LENGTH)
				return usage_error(std::string("bad port name '") + value + "'");
			if (!port_name_usable(value))
				return usage_error(std::string("there is no port '") + value +
				                   "': the first port is serial1");
			changes.port = value;
		} else if (strcmp(value, "on") == 0 || strcmp(value, "off") == 0)
			changes.title = strcmp(value, "on") == 0;
		else
			return usage_error(std::string("bad title setting '") + value + "': give on or off");
	}

	CGlowbarSettings settings;
	settings.Read();
	const bool changed = changes.columns || changes.port || changes.title;
	if (changes.columns) {
		settings.fDisplayWidth = static_cast<int8>(*changes.columns);
		settings.fDisplayHeight = static_cast<int8>(*changes.rows);
	}
	if (changes.port) {
		settings.fSerialDevice = *changes.port;
		warn_about_port(*changes.port);
	}
	if (changes.title)
		settings.fDisplaySongInfo = *changes.title;
	if (changed) {
		const status_t status = settings.Write();
		if (status != B_OK) {
			BPath path;
			CGlowbarSettings::GetPath(&path);
			fprintf(stderr, "glowbar-settings: can't write '%s': %s\n",
			        path.Path() != NULL ? path.Path() : "the settings file", status_text(status));
			return EXIT_FAILURE;
		}
	}
	print_settings(settings);
	return EXIT_SUCCESS;
}
