// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Where the user's folders are, after the XDG base directory conventions.

#include <SupportDefs.h>

class BPath;
class BVolume;

typedef enum
{
	B_USER_DIRECTORY = 3000,          // $HOME
	B_USER_CONFIG_DIRECTORY = 3001,   // the same as the settings directory
	B_USER_SETTINGS_DIRECTORY = 3006, // $XDG_CONFIG_HOME when absolute, else $HOME/.config
} directory_which;

// With create, missing folders on the way are made (0700, as XDG asks). The volume is ignored:
// there is one file system tree.
status_t find_directory(directory_which which, BPath* path, bool create = false,
                        BVolume* volume = nullptr);
