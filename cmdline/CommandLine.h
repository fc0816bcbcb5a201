// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What every Glowbar program does alike on its command line. A mistake is one line naming the
// program and what is wrong, then a pointer to --help, and exit status 2; --version prints the
// program's name and the project's version.

#include <string>

enum
{
	kExitUsage = 2
};

// Writes "PROGRAM: what" and "Try 'PROGRAM --help' for more information." to standard error;
// returns kExitUsage.
int usage_error(const char* program, const std::string& what);

// Writes "PROGRAM VERSION" to standard output; returns 0.
int print_version(const char* program);

// An option's value given as the next argument that is itself an option ("--title --mute",
// "--title -h"): the user left the value out. A value that must start so is written
// "--option=-value".
bool looks_like_option(const char* value);

// For getopt_long: the value of the option just read came as the next argument, not after '='
// in the same one, and looks like an option itself; then `error` says that the option needs a
// value. optind is getopt's index after that option.
bool value_left_out(char** argv, int optind, const char* optarg, std::string& error);

// Whether a file the program is to write at the end of its run can be written, asked before
// the run starts: says "PROGRAM: cannot write 'PATH': reason" on standard error when not. The
// file is left as it was: an existing one is not truncated, a new one not left behind.
bool check_output_file(const char* program, const std::string& path);
