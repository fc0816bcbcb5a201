#pragma once

#include "ModuleScreen.h"

#include <string>

// The screen as plain text, one line per row: custom characters show as the digit of their
// code ('0'-'7'), codes the module's font has no letter for as '#'.
std::string render_text(const CModuleScreen& screen);
