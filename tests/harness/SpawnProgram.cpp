// SPDX-License-Identifier: GPL-2.0-or-later

#include "SpawnProgram.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

pid_t spawn_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& output, const std::string& errors)
{
	std::vector<std::string> words = arguments;
	words.insert(words.begin(), program);
	std::vector<char*> argv;
	for (std::string& word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
	if (errors.empty())
		posix_spawn_file_actions_adddup2(&actions, 1, 2);
	else
		posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);
	// The drivers are held stopped by some tests: in a process group of its own, whose parent
	// (the test) is outside it, one is never orphaned while the test runs, so the kernel never
	// continues it (an orphaned group with a stopped member gets SIGCONT).
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
	posix_spawnattr_setpgroup(&attributes, 0);
	pid_t pid = -1;
	if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) != 0)
		pid = -1;
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}
