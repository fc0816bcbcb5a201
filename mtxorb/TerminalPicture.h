#pragma once

#include "ModuleScreen.h"

#include <string>

// The module for a terminal: every cell's 5x8 dots as braille characters (three across, two
// down, the sixth dot column being the gap between cells) in 24-bit ANSI colours, the glass in
// the backlight's colour. The picture has a fixed number of lines, so a caller redraws in place
// by homing the cursor before each one.
std::string render_terminal(const CModuleScreen& screen);
