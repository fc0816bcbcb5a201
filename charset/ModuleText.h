// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>
#include <string_view>

// Text as a module can show it: the codes of its built-in font, one byte a cell, never a
// control byte (below 0x20) and never the command byte 0xFE.
//
// The text is read as UTF-8; a byte that does not belong to a valid UTF-8 sequence is taken as
// Latin-1. Each character becomes the font's own glyph where it has one, else its plain ASCII
// form (é gives e, ß gives ss, “ gives "), else '?'. Printable ASCII is kept byte for byte.
// At most `maxCells` cells come out.
std::string module_text(std::string_view text, size_t maxCells);
