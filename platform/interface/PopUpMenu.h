// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The menu of a menu field: by default in radio mode, its field showing the marked item.

#include <Menu.h>

class BPopUpMenu : public BMenu
{
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
	           menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();
};
