// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What a running process costs: the share of one core each of its threads used over a while,
// and all of them together, printed as benchmark rows.

#include <OS.h>

#include <sys/types.h>

#include <map>
#include <string>

struct cpu_shares
{
	double total = 0; // percent of one core
	std::map<std::string, double> threads;
};

// Measures over `duration`; threads that run from before to after are all counted.
cpu_shares measure_cpu_shares(pid_t pid, bigtime_t duration);

// A row for the whole process, "NAME: whole process", and one for each thread that ran.
void print_cpu_rows(const std::string& group, const std::string& name, const cpu_shares& shares);
