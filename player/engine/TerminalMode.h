#pragma once

#include <termios.h>

// Keys without Enter and without echo on a terminal, the cursor hidden; everything is put back
// as it was when the object goes, on every way out of the program that unwinds. Signals stay
// on, so Ctrl-C still stops the player cleanly.
class CTerminalMode
{
public:
	CTerminalMode(int input, int output);
	~CTerminalMode();
	CTerminalMode(const CTerminalMode&) = delete;
	CTerminalMode& operator=(const CTerminalMode&) = delete;

private:
	int fInput;
	int fOutput;
	bool fChanged = false;
	struct termios fSaved;
};
