// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the user can ask of the player, from the terminal's keys or a window's buttons.
class IPlayerControls
{
public:
	virtual ~IPlayerControls() = default;

	virtual void TogglePause() = 0;
	virtual void Next() = 0;
	virtual void Previous() = 0;
	// False while the player follows a source, which has no next track.
	virtual bool HasNext() const = 0;
	virtual void Quit() = 0;
	// False when the add-on's preferences cannot be shown (no display).
	virtual bool CanShowPrefs() const = 0;
	virtual void ShowPrefs() = 0;
	virtual void ShowAbout() = 0;
};

// Carries out the player key `key` (space pause, b back, n next, p preferences, a about, q quit),
// as the terminal and the window both take them; false when it is none of them.
bool handle_player_key(IPlayerControls& controls, char key);
