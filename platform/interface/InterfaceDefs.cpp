// SPDX-License-Identifier: GPL-2.0-or-later

#include "InterfaceDefs.h"

#include <algorithm>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

const screen_id B_MAIN_SCREEN_ID = {0};

rgb_color ui_color(color_which which)
{
	switch (which) {
	case B_PANEL_BACKGROUND_COLOR:
	case B_MENU_BACKGROUND_COLOR:
		return {216, 216, 216, 255};
	case B_WINDOW_TAB_COLOR:
		return {255, 203, 0, 255};
	case B_KEYBOARD_NAVIGATION_COLOR:
		return {0, 0, 229, 255};
	case B_NAVIGATION_PULSE_COLOR:
		return {0, 0, 0, 255};
	case B_DESKTOP_COLOR:
		return {51, 102, 152, 255};
	case B_MENU_SELECTION_BACKGROUND_COLOR:
		return {152, 152, 152, 255};
	case B_MENU_SELECTED_BORDER_COLOR:
		return {96, 96, 96, 255};
	case B_DOCUMENT_BACKGROUND_COLOR:
		return {255, 255, 255, 255};
	case B_CONTROL_BACKGROUND_COLOR:
		return {245, 245, 245, 255};
	case B_CONTROL_HIGHLIGHT_COLOR:
		return {102, 152, 203, 255};
	case B_SHINE_COLOR:
		return {255, 255, 255, 255};
	case B_WINDOW_INACTIVE_TAB_COLOR:
		return {232, 232, 232, 255};
	case B_WINDOW_INACTIVE_TEXT_COLOR:
		return {80, 80, 80, 255};
	case B_MENU_ITEM_TEXT_COLOR:
	case B_MENU_SELECTED_ITEM_TEXT_COLOR:
	case B_PANEL_TEXT_COLOR:
	case B_DOCUMENT_TEXT_COLOR:
	case B_CONTROL_TEXT_COLOR:
	case B_CONTROL_BORDER_COLOR:
	case B_SHADOW_COLOR:
	case B_WINDOW_TEXT_COLOR:
		return {0, 0, 0, 255};
	}
	return {0, 0, 0, 255};
}

rgb_color tint_color(rgb_color color, float tint)
{
	// Below 1 each channel moves towards 255 by (1 - tint) of the way; above 1 it is scaled by
	// (2 - tint), reaching black at 2. Results are truncated, as every conversion here is.
	auto channel = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1.0f)
			result = value + (255 - value) * (1.0f - std::max(tint, 0.0f));
		else
			result = value * std::max(2.0f - tint, 0.0f);
		return (uint8)std::clamp(result, 0.0f, 255.0f);
	};
	return {channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}
