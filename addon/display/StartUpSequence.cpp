// SPDX-License-Identifier: GPL-2.0-or-later

#include "StartUpSequence.h"

void send_start_up_sequence(ISerialDisplay& display)
{
	display.AutoWrap(false);
	display.AutoScroll(false);
	display.Cursor(false, false);
	display.Backlight(true);
	display.Clear();
	display.Home();
	display.InitVerticalBarGraph();
}
