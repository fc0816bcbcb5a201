#include "PortProbe.h"

#include <addon/display/LineTiming.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/settings-tool/ModuleTypes.h>
#include <addon/settings-tool/PortProblem.h>

#include <OS.h>
#include <SerialPort.h>
#include <TerminalText.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint8 kReadModuleType = 0x37;
constexpr uint8 kReadFirmwareVersion = 0x36;
constexpr int32 kQueryBytes = 4;
constexpr int32 kAnswerBytes = 2;

// On top of what the line needs: a few characters' time for the module to answer, and the
// time a USB adapter keeps received bytes before passing them on (16 ms on common chips).
constexpr bigtime_t kAnswerSlack = 50000;

struct module_answer
{
	status_t status = B_OK;
	int32 bytes = 0;
	uint8 answer[kAnswerBytes] = {};
};

// Opened as the add-on opens its module, asked only for its type and its firmware version.
module_answer ask_module(const char* portName)
{
	module_answer result;
	CMatrixOrbitalSerialDisplay display;
	result.status = display.Init(portName);
	if (result.status != B_OK)
		return result;
	BSerialPort& port = *display.Port();
	// Whatever arrived before the questions is no answer to them.
	port.ClearInput();
	for (uint8 query : {kReadModuleType, kReadFirmwareVersion}) {
		const char command[] = {static_cast<char>(0xFE), static_cast<char>(query)};
		display.Write(command, sizeof(command));
	}
	const bigtime_t deadline =
	    system_time() + line_time_us(kQueryBytes + kAnswerBytes, port) + kAnswerSlack;
	port.SetBlocking(true);
	for (bigtime_t left; result.bytes < kAnswerBytes && (left = deadline - system_time()) > 0;) {
		port.SetTimeout(left);
		const ssize_t read = port.Read(result.answer + result.bytes, kAnswerBytes - result.bytes);
		if (read < 0)
			break;
		result.bytes += static_cast<int32>(read);
	}
	return result;
}

std::string describe(const char* portName, const module_answer& result)
{
	if (result.status != B_OK)
		return port_problem(portName, result.status);
	if (result.bytes == 0)
		return "no answer";
	char text[96];
	const uint8 type = result.answer[0];
	const char* name = module_type_name(type);
	int length = name != NULL ? snprintf(text, sizeof(text), "%s (module type 0x%02X)", name, type)
	                          : snprintf(text, sizeof(text), "module type 0x%02X", type);
	// The version byte holds the major number in its high half, the minor in its low half.
	if (result.bytes > 1) {
		const uint8 version = result.answer[1];
		snprintf(text + length, sizeof(text) - length, ", firmware %X.%X", version >> 4,
		         version & 0x0F);
	}
	return text;
}

} // namespace

int probe_ports(const char* portName)
{
	std::vector<std::string> names;
	if (portName != NULL)
		names.push_back(portName);
	else
		names = serial_device_names();
	bool answered = false;
	for (const std::string& name : names) {
		const module_answer result = ask_module(name.c_str());
		answered = answered || (result.status == B_OK && result.bytes > 0);
		printf("%s: %s\n", terminal_text(name).c_str(),
		       terminal_text(describe(name.c_str(), result)).c_str());
		fflush(stdout);
	}
	return answered ? EXIT_SUCCESS : EXIT_FAILURE;
}
