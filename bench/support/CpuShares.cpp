// SPDX-License-Identifier: GPL-2.0-or-later

#include "CpuShares.h"

#include <bench/support/BenchTable.h>
#include <bench/support/ThreadCpuTimes.h>

cpu_shares measure_cpu_shares(pid_t pid, bigtime_t duration)
{
	const auto before = thread_cpu_seconds(pid);
	const bigtime_t start = system_time();
	snooze(duration);
	const auto after = thread_cpu_seconds(pid);
	const double seconds = double(system_time() - start) / 1e6;
	cpu_shares shares;
	for (const auto& [thread, ran] : after) {
		const auto earlier = before.find(thread);
		const double share =
		    100.0 * (ran - (earlier != before.end() ? earlier->second : 0)) / seconds;
		shares.threads[thread] = share;
		shares.total += share;
	}
	return shares;
}

void print_cpu_rows(const std::string& group, const std::string& name, const cpu_shares& shares)
{
	print_bench_row(group, name + ": whole process", "CPU, share of one core", shares.total, "%");
	for (const auto& [thread, share] : shares.threads) {
		if (share > 0)
			print_bench_row(group, name + ": " + thread, "CPU, share of one core", share, "%");
	}
}
