// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerControls.h"

// Maps one key to one call on the controls; 'p' without a display still returns true, as a known
// key, though nothing opens.
bool handle_player_key(IPlayerControls& controls, char key)
{
	switch (key) {
	case ' ':
		controls.TogglePause();
		return true;
	case 'b':
		controls.Previous();
		return true;
	case 'n':
		controls.Next();
		return true;
	case 'p':
		if (controls.CanShowPrefs())
			controls.ShowPrefs();
		return true;
	case 'a':
		controls.ShowAbout();
		return true;
	case 'q':
		controls.Quit();
		return true;
	}
	return false;
}
