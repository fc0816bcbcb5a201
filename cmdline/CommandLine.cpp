// SPDX-License-Identifier: GPL-2.0-or-later

#include "CommandLine.h"

#include <version/GlowbarVersion.h>

#include <TerminalText.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

int usage_error(const char* program, const std::string& what)
{
	fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
	        terminal_text(what).c_str(), program);
	return kExitUsage;
}

int print_version(const char* program)
{
	printf("%s %s\n", program, GLOWBAR_VERSION);
	return 0;
}

bool looks_like_option(const char* value)
{
	// "-" alone names standard input by custom, and "-20" is a number, not an option.
	return value[0] == '-' && (value[1] == '-' || isalpha((unsigned char)value[1]));
}

bool value_left_out(char** argv, int optind, const char* optarg, std::string& error)
{
	if (optarg == nullptr || optind < 2 || argv[optind - 1] != optarg || !looks_like_option(optarg))
		return false;
	error = std::string("option '") + argv[optind - 2] + "' needs a value";
	return true;
}

bool check_output_file(const char* program, const std::string& path)
{
	// Non-blocking, so that a FIFO without a reader answers at once.
	int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0 && errno == ENOENT) {
		fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
		if (fd >= 0)
			unlink(path.c_str());
	}
	if (fd < 0) {
		fprintf(stderr, "%s: cannot write '%s': %s\n", program, terminal_text(path).c_str(),
		        strerror(errno));
		return false;
	}
	close(fd);
	return true;
}
