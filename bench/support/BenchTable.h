// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// One row of the benchmark table. Every benchmark program prints its figures this way, so that
// `./glowbar bench` shows them side by side under one heading.

#include <cstdio>
#include <string>

inline void print_bench_row(const std::string& group, const std::string& name,
                            const std::string& figure, double value, const char* unit)
{
	std::printf("%-8s %-26s %-40s %14.3f  %s\n", group.c_str(), name.c_str(), figure.c_str(), value,
	            unit);
	std::fflush(stdout);
}
