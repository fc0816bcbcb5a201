#include "TestScreen.h"

#include <addon/display/LineTiming.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/display/StartUpSequence.h>
#include <addon/settings-tool/PortProblem.h>
#include <charset/ModuleText.h>
#include <module/ModuleSpeeds.h>

#include <OS.h>
#include <TerminalText.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr bigtime_t kShowTime = 3000000;
constexpr int32 kPixelRowsPerRow = 8;

// Waits until what the port took has left the line, so that closing the port cuts nothing.
void wait_for_the_line(CMatrixOrbitalSerialDisplay& display)
{
	snooze(line_time_us(display.TakeBytesSent(), *display.Port()));
}

// Rising from the left to full height at the right, in the pixel rows the bars have.
void draw_ramp(ISerialDisplay& display, int32 columns, int32 barRows)
{
	const int32 pixels = barRows * kPixelRowsPerRow;
	for (int32 column = 0; column < columns; column++)
		display.DrawVerticalBar(column, ((column + 1) * pixels + columns - 1) / columns);
}

} // namespace

int show_test_screen(const char* portName, int32 columns, int32 rows, int32 bitsPerSecond)
{
	CMatrixOrbitalSerialDisplay display(module_data_rate(bitsPerSecond));
	const status_t status = display.Init(portName);
	if (status != B_OK) {
		fprintf(stderr, "glowbar-settings: can't open serial device '%s': %s\n",
		        terminal_text(portName).c_str(),
		        terminal_text(port_problem(portName, status)).c_str());
		return EXIT_FAILURE;
	}
	send_start_up_sequence(display);
	// The port's name as the module can show it: a byte of it could otherwise start a command.
	const std::string text = module_text(
	    std::to_string(columns) + "x" + std::to_string(rows) + " " + portName, size_t(columns));
	const bigtime_t end = system_time() + kShowTime;
	// The bars rewrite their whole columns, so the text goes on top of them. A single row shows
	// the text first and the bars after.
	if (rows > 1)
		draw_ramp(display, columns, rows - 1);
	display.DisplayString(text.c_str(), 0, 0);
	if (rows == 1) {
		snooze_until(end - kShowTime / 2, B_SYSTEM_TIMEBASE);
		draw_ramp(display, columns, 1);
	}
	printf("showing the test screen on %s for %d seconds\n", terminal_text(portName).c_str(),
	       static_cast<int>(kShowTime / 1000000));
	fflush(stdout);
	snooze_until(end, B_SYSTEM_TIMEBASE);
	display.Clear();
	wait_for_the_line(display);
	if (display.Gone()) {
		fprintf(stderr, "glowbar-settings: the module on '%s' went away\n",
		        terminal_text(portName).c_str());
		return EXIT_FAILURE;
	}
	return EXIT_SUCCESS;
}
