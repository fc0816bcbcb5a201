// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The cairo fonts behind BFont: one font face per family and style, one scaled font per face
// and size, looked up through fontconfig once and kept for the life of the process.

#include <Font.h>

#include <cairo.h>

namespace glowbar_interface {

// The scaled font that draws and measures font; never NULL (an unknown family falls back to
// fontconfig's best match). The cache keeps the reference.
cairo_scaled_font_t* scaled_font_for(const BFont& font);

// The font options every drawing and measurement uses, so that widths measured match what is
// drawn: greyscale anti-aliasing and unhinted metrics.
const cairo_font_options_t* shared_font_options();

} // namespace glowbar_interface
