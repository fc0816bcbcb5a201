// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Colours, patterns and screens as the drawing calls take them.

#include <SupportDefs.h>

// Four bytes in this order; alpha 0 is fully transparent, 255 opaque.
struct rgb_color
{
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;
};

// A view whose view colour is this one is not erased before it draws.
extern const rgb_color B_TRANSPARENT_COLOR;
#define B_TRANSPARENT_32_BIT B_TRANSPARENT_COLOR

// An 8x8 bit pattern: a set bit draws in the high colour, a clear bit in the low colour.
struct pattern
{
	uint8 data[8];
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

struct screen_id
{
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

enum drawing_mode
{
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
};
