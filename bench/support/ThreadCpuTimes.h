// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The CPU time of a process's threads, by the name the kernel keeps for each (the first 15
// bytes of the name the thread was given).

#include <sys/types.h>

#include <map>
#include <string>

// Seconds of CPU per thread name of process pid (0 for this process), summed over the threads
// that share a name: the scheduler's own run time in schedstat, exact where the stat file's
// clock ticks sample the running thread 100 times a second and miss or double short wake-ups.
// A thread that has ended is not counted.
std::map<std::string, double> thread_cpu_seconds(pid_t pid = 0);
