// SPDX-License-Identifier: GPL-2.0-or-later
// Compiled into a test program with GLOWBAR_TEST_DISPLAY set to the display mode its tests are
// written for (glowbar_test_display in tests/CMakeLists.txt): the mode is set before main, so
// the program runs alike by hand and under ctest.

#include <cstdlib>

namespace {

struct display_mode_setting
{
	display_mode_setting() { setenv("GLOWBAR_DISPLAY", GLOWBAR_TEST_DISPLAY, 1); }
};

const display_mode_setting kDisplayMode;

} // namespace
