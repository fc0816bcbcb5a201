// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Asking a module on a port who it is: its type (FE 37) and firmware version (FE 36), at one
// line speed, with nothing else sent.

#include <SupportDefs.h>

class CMatrixOrbitalSerialDisplay;

#include <string>

struct module_answer
{
	status_t status = B_OK; // whether the port opened
	int32 bytes = 0;        // answer bytes that came: 0 (no answer), 1 or 2
	uint8 type = 0;
	uint8 version = 0;

	bool Answered() const { return status == B_OK && bytes > 0; }
};

// Opens the port as the add-on does, at `bitsPerSecond`, asks, and waits the line time of the
// questions and answers and a little more for the module to answer.
module_answer ask_module(const char* portName, int32 bitsPerSecond);

// "LK204-25 (module type 0x09), firmware 1.9" for an answer; the port's problem, or "no answer".
std::string describe_answer(const char* portName, const module_answer& answer);

// Waits until what the display's port took has reached the module, so that closing the port
// (which gives it back its old settings, the old speed too) cuts nothing: the line time, and
// the time a USB adapter keeps bytes before passing them on (16 ms on common chips) with room
// for the module to act on them.
void wait_for_the_module(CMatrixOrbitalSerialDisplay& display);
