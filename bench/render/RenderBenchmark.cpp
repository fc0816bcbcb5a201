// SPDX-License-Identifier: GPL-2.0-or-later
// Render through the built add-on while its render thread paints an emulated LCD: the time per
// call and the heap allocations per call, at 20 and 40 columns, one and two channels.

#include <bench/render/AllocationCounter.h>
#include <bench/support/BenchTable.h>
#include <bench/support/EmulatedAddOn.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

void render(benchmark::State& state)
{
	const int32 columns = int32(state.range(0));
	const int32 channels = int32(state.range(1));
	CEmulatedAddOn lcd(columns, 2, false);
	lcd.Plugin().Init();
	CTestFrame frame(channels, 0);
	for (size_t band = 0; band < frame.bands.size(); band++)
		frame.bands[band] = uint8(band * 37);

	const uint64_t allocationsBefore = allocations_on_this_thread();
	uint8 shift = 0;
	for (auto _ : state) {
		frame.bands[0] = shift++; // a level that changes, as music's do
		benchmark::DoNotOptimize(lcd.Plugin().Render(&frame.info));
	}
	state.counters["allocations"] =
	    benchmark::Counter(double(allocations_on_this_thread() - allocationsBefore),
	                       benchmark::Counter::kAvgIterations);
	lcd.Plugin().Cleanup();
}

// Prints each run as rows of the common table.
class CTableReporter : public benchmark::BenchmarkReporter
{
public:
	bool ReportContext(const Context&) override { return true; }

	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			const std::string name = run.run_name.args;
			print_bench_row("render", name, "Render time per call", run.GetAdjustedRealTime(),
			                "ns");
			auto allocations = run.counters.find("allocations");
			if (allocations != run.counters.end())
				print_bench_row("render", name, "heap allocations per call",
				                allocations->second.value, "");
		}
	}
};

} // namespace

BENCHMARK(render)
    ->ArgNames({"columns", "channels"})
    ->ArgsProduct({{20, 40}, {1, 2}})
    ->Unit(benchmark::kNanosecond)
    ->Iterations(1000000);

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	CTableReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	return 0;
}
