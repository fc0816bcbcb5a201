#pragma once

// The CPU time of this process's threads, by the name the kernel keeps for each (the first 15
// bytes of the name the thread was given).

#include <map>
#include <string>

// Seconds of CPU per thread name, summed over the threads that share a name.
std::map<std::string, double> thread_cpu_seconds();
