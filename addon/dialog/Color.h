// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <SupportDefs.h>

// A colour value with the layout of rgb_color, usable wherever one is expected, plus
// saturating arithmetic and the toolkit's named colours, taken once when the add-on loads.
class CColor : public rgb_color
{
public:
	CColor();
	CColor(uint8 r, uint8 g, uint8 b, uint8 a);
	CColor(const rgb_color& color);
	CColor(const CColor& color);
	// Both tinting forms always give an opaque colour.
	CColor(const rgb_color& color, float tint);
	CColor(color_which which, float tint);

	CColor& operator=(const CColor& color);
	CColor& operator=(const rgb_color& color);

	// Per channel, clamped to 0..255; the result is always opaque.
	CColor& operator+=(const CColor& color);
	CColor& operator-=(const CColor& color);
	CColor operator+(const CColor& color) const;
	CColor operator-(const CColor& color) const;

	void PrintToStream() const;

	static CColor BeBackgroundGray;
	static CColor BeInactiveControlGray;
	static CColor BeFocusBlue;
	static CColor BeHighlight;
	static CColor BeShadow;
	static CColor BeDarkShadow;
	static CColor BeLightShadow;
	static CColor BeButtonGray;
	static CColor BeInactiveGray;
	static CColor BeListSelectGray;
	static CColor BeTitleBarYellow;
	static CColor BeMenuBackgroundGray;
	static CColor BeMenuSelectGray;
	static CColor Transparent;
	static CColor Red;
	static CColor Green;
	static CColor Blue;
	static CColor White;
	static CColor Black;
	static CColor Yellow;
	static CColor Cyan;
	static CColor Magenta;
};

static_assert(sizeof(CColor) == sizeof(rgb_color));

// Equal when all four bytes are, alpha included.
bool operator==(const rgb_color& a, const rgb_color& b);
bool operator!=(const rgb_color& a, const rgb_color& b);
bool operator==(const CColor& a, const CColor& b);
bool operator!=(const CColor& a, const CColor& b);
