#include "ThreadCpuTimes.h"

#include <time.h>

#include <filesystem>
#include <fstream>

namespace {

// The kernel's clock for another thread of this process: its id, inverted and shifted, with
// the flags for a per-thread scheduler clock.
clockid_t thread_cpu_clock(pid_t thread)
{
	constexpr clockid_t kPerThreadSchedulerClock = 6;
	return (~clockid_t(thread) << 3) | kPerThreadSchedulerClock;
}

} // namespace

std::map<std::string, double> thread_cpu_seconds()
{
	std::map<std::string, double> seconds;
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
		std::ifstream commFile(task.path() / "comm");
		std::string name;
		std::getline(commFile, name);
		timespec used;
		if (clock_gettime(thread_cpu_clock(std::stoi(task.path().filename().string())), &used) != 0)
			continue; // the thread ended meanwhile
		seconds[name] += double(used.tv_sec) + double(used.tv_nsec) / 1e9;
	}
	return seconds;
}
