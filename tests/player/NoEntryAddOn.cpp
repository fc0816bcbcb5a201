// SPDX-License-Identifier: GPL-2.0-or-later
// A shared object that looks like an add-on but exports no NewPlugin.
extern "C" __attribute__((visibility("default"))) int NotAPlugin()
{
	return 0;
}
