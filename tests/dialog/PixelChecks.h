// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Checking what windows show: colours as text for messages, near matches for antialiased
// edges, and a plain view of a chosen colour to put controls on.

#include <GraphicsDefs.h>
#include <View.h>

#include <cstdlib>
#include <string>

inline std::string describe(const rgb_color& color)
{
	return std::to_string(color.red) + "," + std::to_string(color.green) + "," +
	       std::to_string(color.blue);
}

inline bool near(const rgb_color& a, const rgb_color& b, int tolerance = 24)
{
	return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
	       std::abs(a.blue - b.blue) <= tolerance;
}

class CPanel : public BView
{
public:
	explicit CPanel(rgb_color color)
	    : BView(BRect(0, 0, 199, 99), "Panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(color);
	}
};
