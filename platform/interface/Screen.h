// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The screen a window is on. There is one: the main screen, the display's bounds when windows
// are real, 1024 x 768 pixels when they live off screen.

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

class BScreen
{
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	BScreen(BWindow* window);

	bool IsValid() const { return fValid; }
	status_t SetToNext() { return B_ERROR; }
	BRect Frame() const;
	screen_id ID() const { return B_MAIN_SCREEN_ID; }

private:
	bool fValid;
};
