// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player --follow-desktop through the day's events, many times over: the module
// unplugged and plugged again, the media player changing tracks, the sound server restarted.
// The player's resident memory, descriptors and threads as the cycles go by: after a first
// stretch they are to stay where they are.

#include <bench/support/BenchTable.h>
#include <bench/support/DesktopSession.h>
#include <tests/harness/ModuleProcess.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>
#include <settings/GlowbarSettings.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
constexpr int32 kCycles = 60;
constexpr int32 kCyclesPerServerRestart = 10;
constexpr int32 kCyclesPerRow = 10;
// Long enough for the add-on to find the module again (it looks once a second) and for a
// track change to reach the LCD.
constexpr bigtime_t kCycleTime = 1500000;

struct process_use
{
	double residentKb = 0;
	// Of that: the heap and stacks, mapped files (the code), shared memory (the sound server's
	// client pool).
	double anonymousKb = 0;
	double fileKb = 0;
	double sharedKb = 0;
	int32 descriptors = 0;
	int32 threads = 0;
};

process_use use_of(pid_t pid)
{
	process_use use;
	const std::string proc = "/proc/" + std::to_string(pid);
	for (const std::string& line : lines_of(read_file(proc + "/status"))) {
		if (line.rfind("VmRSS:", 0) == 0)
			use.residentKb = std::atof(line.c_str() + 6);
		else if (line.rfind("RssAnon:", 0) == 0)
			use.anonymousKb = std::atof(line.c_str() + 8);
		else if (line.rfind("RssFile:", 0) == 0)
			use.fileKb = std::atof(line.c_str() + 8);
		else if (line.rfind("RssShmem:", 0) == 0)
			use.sharedKb = std::atof(line.c_str() + 9);
		else if (line.rfind("Threads:", 0) == 0)
			use.threads = std::atoi(line.c_str() + 8);
	}
	std::error_code error;
	for (auto entry = std::filesystem::directory_iterator(proc + "/fd", error);
	     entry != std::filesystem::directory_iterator(); entry.increment(error))
		use.descriptors++;
	return use;
}

void print_use(const std::string& when, const process_use& use)
{
	print_bench_row("soak", "follow: " + when, "resident memory", use.residentKb, "KB");
	print_bench_row("soak", "follow: " + when, "resident: heap and stacks", use.anonymousKb, "KB");
	print_bench_row("soak", "follow: " + when, "resident: mapped files", use.fileKb, "KB");
	print_bench_row("soak", "follow: " + when, "resident: shared memory", use.sharedKb, "KB");
	print_bench_row("soak", "follow: " + when, "open descriptors", use.descriptors, "");
	print_bench_row("soak", "follow: " + when, "threads", use.threads, "");
}

} // namespace

int main()
{
	CDesktopSession session;
	CGlowbarSettings settings;
	settings.fDisplaySongInfo = true;
	settings.Write();
	if (!session.Start())
		return 0;
	const std::string sound = session.Server().Address();
	auto tone = std::make_unique<CTonePlayer>(sound, CSoundServer::kDefaultSink,
	                                          std::vector<double>{220.0, 1760.0});
	const std::map<std::string, std::string>& environment = session.Environment();
	CPlayerProcess media(
	    {{MPRIS_TEST_PLAYER, "glowbarsoak", "Playing", "Soak|One", "Soak|Two", "Soak|Three"},
	     environment});
	// Its screen is not looked at.
	auto module = std::make_unique<CModuleProcess>(environment, "/dev/null");
	if (!wait_for([&] { return media.Output() == "ready\n"; }) || !module->Published()) {
		std::fprintf(stderr, "glowbar-bench: the media player or mtxorb-emu did not start: %s%s\n",
		             media.Errors().c_str(), module->Process().Errors().c_str());
		return 0;
	}
	CPlayerProcess player({{kBinDir + "/glowbar-player", "--follow-desktop"}, environment});
	snooze(kCycleTime);

	for (int32 cycle = 0; cycle <= kCycles; cycle++) {
		if (cycle % kCyclesPerRow == 0) {
			if (!player.Started() || player.Wait(0)) {
				std::fprintf(stderr, "glowbar-bench: the player ended early: %s\n",
				             player.Errors().c_str());
				return 0;
			}
			print_use("after " + std::to_string(cycle) + " cycles", use_of(player.Pid()));
		}
		if (cycle == kCycles)
			break;
		// Unplugged and plugged again: the module's link goes and comes back.
		module.reset();
		module = std::make_unique<CModuleProcess>(environment, "/dev/null");
		media.Signal(SIGUSR1);
		if ((cycle + 1) % kCyclesPerServerRestart == 0) {
			tone.reset();
			session.Server().Stop();
			session.Server().Start();
			tone = std::make_unique<CTonePlayer>(sound, CSoundServer::kDefaultSink,
			                                     std::vector<double>{220.0, 1760.0});
		}
		snooze(kCycleTime);
	}
	player.Signal(SIGTERM);
	player.Wait(10000000);
	return 0;
}
