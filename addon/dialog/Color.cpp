// SPDX-License-Identifier: GPL-2.0-or-later

#include "Color.h"

#include <algorithm>
#include <cstdio>

namespace {

uint8 clamp_channel(int value)
{
	return static_cast<uint8>(std::clamp(value, 0, 255));
}

CColor opaque(rgb_color color)
{
	color.alpha = 255;
	return CColor(color);
}

} // namespace

CColor::CColor() : CColor(0, 0, 0, 255) {}

CColor::CColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	red = r;
	green = g;
	blue = b;
	alpha = a;
}

CColor::CColor(const rgb_color& color) : CColor(color.red, color.green, color.blue, color.alpha) {}

CColor::CColor(const CColor& color) : CColor(color.red, color.green, color.blue, color.alpha) {}

CColor::CColor(const rgb_color& color, float tint) : CColor(opaque(tint_color(color, tint))) {}

CColor::CColor(color_which which, float tint) : CColor(ui_color(which), tint) {}

CColor& CColor::operator=(const CColor& color)
{
	return *this = static_cast<const rgb_color&>(color);
}

CColor& CColor::operator=(const rgb_color& color)
{
	red = color.red;
	green = color.green;
	blue = color.blue;
	alpha = color.alpha;
	return *this;
}

CColor& CColor::operator+=(const CColor& color)
{
	red = clamp_channel(int(red) + color.red);
	green = clamp_channel(int(green) + color.green);
	blue = clamp_channel(int(blue) + color.blue);
	alpha = 255;
	return *this;
}

CColor& CColor::operator-=(const CColor& color)
{
	red = clamp_channel(int(red) - color.red);
	green = clamp_channel(int(green) - color.green);
	blue = clamp_channel(int(blue) - color.blue);
	alpha = 255;
	return *this;
}

CColor CColor::operator+(const CColor& color) const
{
	CColor sum(*this);
	return sum += color;
}

CColor CColor::operator-(const CColor& color) const
{
	CColor difference(*this);
	return difference -= color;
}

void CColor::PrintToStream() const
{
	printf("CColor(red: %d green: %d blue: %d alpha: %d)\n", red, green, blue, alpha);
}

bool operator==(const rgb_color& a, const rgb_color& b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool operator!=(const rgb_color& a, const rgb_color& b)
{
	return !(a == b);
}

bool operator==(const CColor& a, const CColor& b)
{
	return static_cast<const rgb_color&>(a) == static_cast<const rgb_color&>(b);
}

bool operator!=(const CColor& a, const CColor& b)
{
	return !(a == b);
}

// Set in this order while the add-on's static objects are initialised; the interface colours
// keep the values the user's settings had at load.
CColor CColor::BeBackgroundGray(B_PANEL_BACKGROUND_COLOR, B_NO_TINT);
CColor CColor::BeInactiveControlGray(B_PANEL_BACKGROUND_COLOR, B_LIGHTEN_2_TINT);
CColor CColor::BeFocusBlue(0, 0, 229, 255);
CColor CColor::BeHighlight(B_PANEL_BACKGROUND_COLOR, B_LIGHTEN_MAX_TINT);
CColor CColor::BeShadow(B_PANEL_BACKGROUND_COLOR, B_DARKEN_2_TINT);
CColor CColor::BeDarkShadow(B_PANEL_BACKGROUND_COLOR, 1.49f);
CColor CColor::BeLightShadow(B_PANEL_BACKGROUND_COLOR, 1.1f);
CColor CColor::BeButtonGray(B_PANEL_BACKGROUND_COLOR, B_LIGHTEN_1_TINT);
CColor CColor::BeInactiveGray(B_PANEL_BACKGROUND_COLOR, B_LIGHTEN_2_TINT);
CColor CColor::BeListSelectGray(178, 178, 178, 255);
CColor CColor::BeTitleBarYellow(B_WINDOW_TAB_COLOR, B_NO_TINT);
CColor CColor::BeMenuBackgroundGray(B_PANEL_BACKGROUND_COLOR, B_NO_TINT);
CColor CColor::BeMenuSelectGray(B_PANEL_BACKGROUND_COLOR, B_DARKEN_2_TINT);
CColor CColor::Transparent(B_TRANSPARENT_COLOR);
CColor CColor::Red(255, 0, 0, 255);
CColor CColor::Green(0, 255, 0, 255);
CColor CColor::Blue(0, 0, 255, 255);
CColor CColor::White(255, 255, 255, 255);
CColor CColor::Black(0, 0, 0, 255);
CColor CColor::Yellow(255, 255, 0, 255);
CColor CColor::Cyan(0, 255, 255, 255);
CColor CColor::Magenta(255, 0, 255, 255);
