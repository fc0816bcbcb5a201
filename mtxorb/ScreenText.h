// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleScreen.h>

#include <string>

// The screen as UTF-8 text, one line per row and one character per cell, no two codes alike:
// custom characters 0-7 (codes 0x00-0x0F) as the circled digits ⓪①②③④⑤⑥⑦, the built-in font's
// codes as the characters they show (ASCII, → ← for 0x7E 0x7F, katakana, Greek, █ for 0xFF),
// and codes the font leaves empty as ▯.
std::string render_text(const CModuleScreen& screen);
