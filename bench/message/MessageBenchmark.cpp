// SPDX-License-Identifier: GPL-2.0-or-later
// The time Unflatten takes for messages of many small fields, each with a name of its own, as a
// damaged or hostile settings file may hold them. The flattened bytes are written directly, so
// only reading is measured.

#include <bench/support/BenchTable.h>

#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;

void put_uint32(std::vector<char>& out, uint32 value)
{
	char bytes[sizeof(value)];
	std::memcpy(bytes, &value, sizeof(value));
	out.insert(out.end(), bytes, bytes + sizeof(value));
}

// One int8 field per name "field-N": the layout BMessage::Flatten writes.
std::vector<char> many_fields(uint32 count)
{
	BMessage header('MANY');
	std::vector<char> flat(size_t(header.FlattenedSize()));
	header.Flatten(flat.data(), ssize_t(flat.size()));
	for (uint32 i = 0; i < count; i++) {
		std::string name = "field-" + std::to_string(i);
		put_uint32(flat, B_INT8_TYPE);
		put_uint32(flat, 1);
		put_uint32(flat, uint32(name.size()));
		flat.insert(flat.end(), name.begin(), name.end());
		put_uint32(flat, 1);
		flat.push_back(char(i));
	}
	uint32 total = uint32(flat.size());
	std::memcpy(flat.data() + 8, &total, sizeof(total));
	std::memcpy(flat.data() + 16, &count, sizeof(count));
	return flat;
}

} // namespace

int main()
{
	for (uint32 count : {1000u, 10000u, 80000u}) {
		std::vector<char> flat = many_fields(count);
		std::vector<double> times;
		for (int round = 0; round < kRounds; round++) {
			BMessage message;
			bigtime_t start = system_time();
			status_t status = message.Unflatten(flat.data(), ssize_t(flat.size()));
			times.push_back(double(system_time() - start) / 1000.0);
			if (status != B_OK || message.CountNames(B_ANY_TYPE) != int32(count)) {
				std::fprintf(stderr, "glowbar-bench: %u fields did not unflatten\n", count);
				return 1;
			}
		}
		std::sort(times.begin(), times.end());
		std::string name =
		    std::to_string(count) + " fields, " + std::to_string(flat.size() / 1024) + " KiB";
		print_bench_row("message", name, "Unflatten, median", times[times.size() / 2], "ms");
	}
	return 0;
}
