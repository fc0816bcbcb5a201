// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <termios.h>

// Keys without Enter and without echo on a terminal, the cursor hidden; everything is put back
// as it was when the object goes, on every way out of the program that unwinds, and also on
// those that do not: a signal that ends the program where it stands (an abort, a crash, SIGQUIT,
// any signal nobody handles) gives the terminal back before the program dies of it, and Ctrl-Z
// gives it back until the program goes on. Signals stay on, so Ctrl-C still stops the player
// cleanly. One object at a time.
class CTerminalMode
{
public:
	CTerminalMode(int input, int output);
	~CTerminalMode();
	CTerminalMode(const CTerminalMode&) = delete;
	CTerminalMode& operator=(const CTerminalMode&) = delete;

private:
	static void RemoveHandlers();

	int fInput;
	int fOutput;
	bool fChanged = false;
	struct termios fSaved;
};
