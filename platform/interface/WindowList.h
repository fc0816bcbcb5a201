// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The windows of this process as the display knows them, named by messengers, which stay safe
// to use after a window has gone. A program that ends asks the windows it did not make itself
// (an add-on's, say) to quit through this list.

#include <Messenger.h>
#include <Rect.h>

#include <string>
#include <vector>

struct window_record
{
	BMessenger window;
	std::string title;
	BRect frame; // screen coordinates
	bool visible;
};

// The open windows, in the order they were created.
std::vector<window_record> list_windows();
