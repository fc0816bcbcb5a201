// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleScreen.h>

#include <limits>
#include <string>

// The module for a terminal, in 24-bit ANSI colours with the glass in the backlight's colour:
// every cell's 5x8 dots as braille characters (three across, two down, the sixth dot column
// being the gap between cells), or, where that is wider than the terminal's width, one
// character a cell (its letter, or a block as high as a bar). No line is ever wider than width,
// so the terminal never wraps one; the picture has a fixed number of lines for a width, so a
// caller redraws in place by homing the cursor before each one.
std::string render_terminal(const CModuleScreen& screen,
                            int32 width = std::numeric_limits<int32>::max());

// The width in characters of the terminal on fd, 80 when fd is not a terminal or does not say.
int32 terminal_width(int fd);
