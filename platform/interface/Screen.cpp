// SPDX-License-Identifier: GPL-2.0-or-later

#include "Screen.h"

#include "private/DisplayServer.h"

BScreen::BScreen(screen_id id) : fValid(id.id == B_MAIN_SCREEN_ID.id) {}

BScreen::BScreen(BWindow*) : fValid(true) {}

BRect BScreen::Frame() const
{
	return fValid ? glowbar_interface::CDisplayServer::Default().ScreenFrame() : BRect();
}
