// SPDX-License-Identifier: GPL-2.0-or-later
// Loaded by ImageTest; its one symbol lets the test check that the library really is loaded.
extern "C" int image_probe_answer()
{
	return 42;
}
