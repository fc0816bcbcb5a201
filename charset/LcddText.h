// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <string_view>

// Text as LCDd takes it for its displays: Latin-1, one byte a cell. The text is read as UTF-8
// (a byte outside a valid sequence as Latin-1); a character that Latin-1 has stays itself,
// another becomes its plain ASCII form (the one the module's text uses), else '?'. Control
// characters, which LCDd's command lines cannot carry, become spaces. At most `maxCells` cells.
std::string lcdd_text(std::string_view text, size_t maxCells);
