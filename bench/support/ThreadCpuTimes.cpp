// SPDX-License-Identifier: GPL-2.0-or-later

#include "ThreadCpuTimes.h"

#include <filesystem>
#include <fstream>

std::map<std::string, double> thread_cpu_seconds(pid_t pid)
{
	std::map<std::string, double> seconds;
	const std::string tasks = "/proc/" + (pid == 0 ? "self" : std::to_string(pid)) + "/task";
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
		std::string name;
		long long nanoseconds = 0;
		if (std::getline(std::ifstream(task.path() / "comm"), name) &&
		    std::ifstream(task.path() / "schedstat") >> nanoseconds)
			seconds[name] += double(nanoseconds) / 1e9;
	}
	return seconds;
}
