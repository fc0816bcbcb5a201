// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleQuery.h"

#include <addon/display/LineTiming.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/settings-tool/ModuleTypes.h>
#include <addon/settings-tool/PortProblem.h>
#include <module/MatrixOrbitalCommands.h>
#include <module/ModuleSpeeds.h>

#include <OS.h>
#include <SerialPort.h>

#include <cstdio>

namespace {

constexpr int32 kQueryBytes = 4;
constexpr int32 kAnswerBytes = 2;

// On top of what the line needs: a few characters' time for the module to answer, and the
// time a USB adapter keeps received bytes before passing them on (16 ms on common chips).
constexpr bigtime_t kAnswerSlack = 50000;

// What wait_for_the_module gives on top of the line time.
constexpr bigtime_t kReceiveSlack = 100000;

} // namespace

module_answer ask_module(const char* portName, int32 bitsPerSecond)
{
	module_answer result;
	CMatrixOrbitalSerialDisplay display(module_data_rate(bitsPerSecond));
	result.status = display.Init(portName);
	if (result.status != B_OK)
		return result;
	BSerialPort& port = *display.Port();
	// Whatever arrived before the questions is no answer to them.
	port.ClearInput();
	for (uint8 query : {kReadModuleType, kReadFirmwareVersion}) {
		const char command[] = {static_cast<char>(kCommandStart), static_cast<char>(query)};
		display.Write(command, sizeof(command));
	}
	const bigtime_t deadline =
	    system_time() + line_time_us(kQueryBytes + kAnswerBytes, port) + kAnswerSlack;
	uint8 answer[kAnswerBytes] = {};
	port.SetBlocking(true);
	for (bigtime_t left; result.bytes < kAnswerBytes && (left = deadline - system_time()) > 0;) {
		port.SetTimeout(left);
		const ssize_t read = port.Read(answer + result.bytes, kAnswerBytes - result.bytes);
		if (read < 0)
			break;
		result.bytes += static_cast<int32>(read);
	}
	result.type = answer[0];
	result.version = answer[1];
	return result;
}

std::string describe_answer(const char* portName, const module_answer& result)
{
	if (result.status != B_OK)
		return port_problem(portName, result.status);
	if (result.bytes == 0)
		return "no answer";
	char text[96];
	const char* name = module_type_name(result.type);
	int length = name != NULL
	                 ? snprintf(text, sizeof(text), "%s (module type 0x%02X)", name, result.type)
	                 : snprintf(text, sizeof(text), "module type 0x%02X", result.type);
	// The version byte holds the major number in its high half, the minor in its low half.
	if (result.bytes > 1)
		snprintf(text + length, sizeof(text) - length, ", firmware %X.%X", result.version >> 4,
		         result.version & 0x0F);
	return text;
}

void wait_for_the_module(CMatrixOrbitalSerialDisplay& display)
{
	snooze(line_time_us(display.TakeBytesSent(), *display.Port()) + kReceiveSlack);
}
