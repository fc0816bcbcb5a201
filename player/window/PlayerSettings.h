// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <Rect.h>
#include <SupportDefs.h>

class BPath;

// The player's own settings, kept apart from the add-on's: where its window was and how large,
// as a flattened message in the user's settings folder (glowbar/player.settings).
class CPlayerSettings
{
public:
	// Fills in what the file holds; fields it lacks, and a missing or damaged file, leave the
	// settings as they were and say so in the result.
	status_t Read();
	// Creates the folder when needed and replaces the file as write_settings_file does.
	status_t Write() const;
	// create: makes the user's settings folder when it is missing.
	static status_t GetPath(BPath* path, bool create = false);

	// The saved window frame made to serve on the screen: no larger than the screen, and then
	// moved onto it. False when no frame was saved, when it does not meet the screen, or when
	// its numbers are not finite: the window's default frame is for those.
	bool FitWindowFrame(const BRect& screen, BRect* frame) const;

	BRect fWindowFrame; // screen coordinates; invalid when never saved
};
