// SPDX-License-Identifier: GPL-2.0-or-later
// Loaded under the name "Runboard" (and look-alike names) to stand for the launcher image
// whose folder holds the help pages.
extern "C" int glowbar_runboard_marker()
{
	return 1;
}
