// glowbar-player --follow-desktop as it runs all day: a tone playing into a sound server of its
// own, the LCD on a separate mtxorb-emu, no terminal and no display. The CPU it takes, as a
// share of one core, in all and by thread.

#include "BenchTable.h"
#include "PlayerProcess.h"
#include "SessionBus.h"
#include "SoundServer.h"
#include "TemporaryFolder.h"
#include "WaitFor.h"

#include <GlowbarSettings.h>
#include <OS.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
constexpr bigtime_t kSettleTime = 3000000;
constexpr bigtime_t kMeasureTime = 20000000;

// Clock ticks of CPU (user and system) a process or thread has used, from its stat file; the
// name comes in parentheses before them.
bool read_cpu_ticks(const std::string& statPath, std::string* name, long long* ticks)
{
	std::ifstream in(statPath);
	std::string line;
	if (!std::getline(in, line))
		return false;
	const size_t open = line.find('('), close = line.rfind(')');
	if (open == std::string::npos || close == std::string::npos)
		return false;
	*name = line.substr(open + 1, close - open - 1);
	std::istringstream fields(line.substr(close + 2));
	std::string field;
	long long user = 0, system = 0;
	// Fields 3-13 come before utime (14) and stime (15).
	for (int index = 3; index <= 15 && fields >> field; index++) {
		if (index == 14)
			user = std::atoll(field.c_str());
		if (index == 15)
			system = std::atoll(field.c_str());
	}
	*ticks = user + system;
	return true;
}

// Ticks per thread name of a process (the kernel keeps 15 bytes of a name).
std::map<std::string, long long> thread_ticks(pid_t pid)
{
	std::map<std::string, long long> ticks;
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
		std::string name;
		long long used;
		if (read_cpu_ticks(task.path() / "stat", &name, &used))
			ticks[name] += used;
	}
	return ticks;
}

} // namespace

int main()
{
	CTemporaryFolder root;
	const std::string config = root / "config", runtime = root / "runtime";
	std::filesystem::create_directory(config);
	mkdir(runtime.c_str(), 0700);
	setenv("XDG_CONFIG_HOME", config.c_str(), 1);
	CGlowbarSettings settings; // the defaults: 20x2 on serial1, no title
	settings.Write();

	CSoundServer server(root / "services");
	CSessionBus bus(root / "services");
	if (!server.Start() || !bus.Start()) {
		std::fprintf(stderr, "glowbar-bench: no sound server or session bus: %s\n",
		             server.Log().c_str());
		return 0;
	}
	CTonePlayer tone(server.Address(), CSoundServer::kDefaultSink, {220.0, 1760.0});
	wait_for([&] { return tone.Playing(); });

	const std::map<std::string, std::string> environment = {
	    {"XDG_CONFIG_HOME", config},
	    {"XDG_RUNTIME_DIR", runtime},
	    {"PULSE_SERVER", server.Address()},
	    {"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
	    {"GLOWBAR_DISPLAY", "none"},
	    {"DISPLAY", ""},
	    {"WAYLAND_DISPLAY", ""}};
	CPlayerProcess module({{kBinDir + "/mtxorb-emu", "--name", "serial1"}, environment});
	const std::string link = runtime + "/glowbar/ports/serial1";
	if (!wait_for([&] { return std::filesystem::exists(link); })) {
		std::fprintf(stderr, "glowbar-bench: mtxorb-emu did not start: %s\n",
		             module.Errors().c_str());
		return 0;
	}
	CPlayerProcess player({{kBinDir + "/glowbar-player", "--follow-desktop"}, environment});
	snooze(kSettleTime);

	const pid_t pid = player.Pid();
	std::string name;
	long long before = 0, after = 0;
	const auto threadsBefore = thread_ticks(pid);
	read_cpu_ticks("/proc/" + std::to_string(pid) + "/stat", &name, &before);
	const bigtime_t start = system_time();
	snooze(kMeasureTime);
	const bool alive = read_cpu_ticks("/proc/" + std::to_string(pid) + "/stat", &name, &after);
	const double seconds = double(system_time() - start) / 1e6;
	const auto threadsAfter = thread_ticks(pid);
	player.Signal(SIGTERM);
	player.Wait(10000000);
	module.Signal(SIGTERM);
	module.Wait(10000000);
	if (!alive) {
		std::fprintf(stderr, "glowbar-bench: the player ended early: %s\n",
		             player.Errors().c_str());
		return 0;
	}

	const double tick = double(sysconf(_SC_CLK_TCK));
	print_bench_row("desktop", "follow: whole process", "CPU, share of one core",
	                100.0 * double(after - before) / tick / seconds, "%");
	for (const auto& [thread, ticks] : threadsAfter) {
		const auto earlier = threadsBefore.find(thread);
		const long long used = ticks - (earlier != threadsBefore.end() ? earlier->second : 0);
		if (used > 0)
			print_bench_row("desktop", "follow: " + thread, "CPU, share of one core",
			                100.0 * double(used) / tick / seconds, "%");
	}
	return 0;
}
