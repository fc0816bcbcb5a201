// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Limits and open modes of the storage kit.

#include <SupportDefs.h>

#include <fcntl.h>

#ifndef B_FILE_NAME_LENGTH
#define B_FILE_NAME_LENGTH 256
#endif
#ifndef B_PATH_NAME_LENGTH
#define B_PATH_NAME_LENGTH 1024
#endif
#define B_MIME_TYPE_LENGTH 240

// BFile open modes: one access mode, plus any of the flags.
enum
{
	B_READ_ONLY = 0,
	B_WRITE_ONLY = 1,
	B_READ_WRITE = 2,
	B_ACCESS_MODE_MASK = 3,

	B_CREATE_FILE = 0x200,    // create the file when it is missing (mode 0644)
	B_ERASE_FILE = 0x400,     // truncate it; without this flag old bytes past a write remain
	B_FAIL_IF_EXISTS = 0x800, // with B_CREATE_FILE: fail when the file exists
	B_OPEN_AT_END = 0x1000,   // start at the end of the file
};
