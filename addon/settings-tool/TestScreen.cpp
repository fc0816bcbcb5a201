// SPDX-License-Identifier: GPL-2.0-or-later

#include "TestScreen.h"

#include <addon/display/BarCells.h>
#include <addon/display/DisplayForPort.h>
#include <addon/display/StartUpSequence.h>
#include <addon/settings-tool/PortProblem.h>
#include <module/ModuleSpeeds.h>

#include <OS.h>
#include <TerminalText.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr bigtime_t kShowTime = 3000000;

// Rising from the left to full height at the right, in the pixel rows the bars have.
void draw_ramp(ISerialDisplay& display, int32 columns, int32 firstRow, int32 barRows)
{
	const int32 pixels = barRows * display.PixelRowsPerCell();
	std::vector<int32> lengths(size_t(std::max<int32>(columns, 0)));
	for (int32 column = 0; column < columns; column++)
		lengths[size_t(column)] = ((column + 1) * pixels + columns - 1) / columns;
	display.DrawBars(lengths.data(), columns, firstRow, barRows);
}

} // namespace

int show_test_screen(const char* portName, int32 columns, int32 rows, int32 bitsPerSecond)
{
	const std::unique_ptr<ISerialDisplay> display(
	    new_display_for_port(portName, module_data_rate(bitsPerSecond)));
	const status_t status = display->Init(portName);
	if (status != B_OK) {
		fprintf(stderr, "glowbar-settings: can't open serial device '%s': %s\n",
		        terminal_text(portName).c_str(),
		        terminal_text(port_problem(portName, status)).c_str());
		return EXIT_FAILURE;
	}
	send_start_up_sequence(*display);
	// A display that knows its size (LCDd) is drawn in it.
	display->OwnSize(&columns, &rows);
	// The port's name as the display can show it: a byte of it could otherwise start a command.
	const std::string text = display->ShownText(
	    std::to_string(columns) + "x" + std::to_string(rows) + " " + portName, size_t(columns));
	const bigtime_t end = system_time() + kShowTime;
	// A single row shows the text first and the bars after.
	display->DrawTextRow(text.c_str(), 0, static_cast<int8>(columns));
	if (rows > 1)
		draw_ramp(*display, columns, 1, rows - 1);
	if (rows == 1) {
		snooze_until(end - kShowTime / 2, B_SYSTEM_TIMEBASE);
		draw_ramp(*display, columns, 0, 1);
	}
	printf("showing the test screen on %s for %d seconds\n", terminal_text(portName).c_str(),
	       static_cast<int>(kShowTime / 1000000));
	fflush(stdout);
	snooze_until(end, B_SYSTEM_TIMEBASE);
	display->Clear();
	// Until what was sent has reached the display, so that closing the port cuts nothing.
	snooze(display->FramePause(columns, rows));
	if (display->Gone()) {
		fprintf(stderr, "glowbar-settings: the display on '%s' went away\n",
		        terminal_text(portName).c_str());
		return EXIT_FAILURE;
	}
	return EXIT_SUCCESS;
}
