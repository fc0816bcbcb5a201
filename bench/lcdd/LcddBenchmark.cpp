// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on at 20x4 with the title on, playing the demo track's spectrum in real time, once
// through LCDd (its MtxOrb driver on an emulated module) and once on the emulated module
// directly: the CPU the add-on's threads take, the commands it sends a second, and the screen
// updates a second that reach the module.

#include <bench/support/BenchTable.h>
#include <bench/support/DemoPlayback.h>
#include <bench/support/EmulatedAddOn.h>
#include <bench/support/ThreadCpuTimes.h>
#include <tests/harness/LcddServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPlayer.h>

#include <OS.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr bigtime_t kPlayTime = 10000000;
constexpr int32 kColumns = 20;
constexpr int32 kRows = 4;

// The add-on's threads; the kernel keeps 15 bytes of a name, so the front end's two count as one.
const char* const kAddOnThreads[] = {"LCDRenderThread", "Kv-Amp FrontEnd", "LcddLink"};

int local_socket(int port, bool listening)
{
	const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(uint16_t(port));
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	const sockaddr* where = reinterpret_cast<const sockaddr*>(&address);
	const bool ready = listening ? bind(fd, where, sizeof(address)) == 0 && listen(fd, 4) == 0
	                             : connect(fd, where, sizeof(address)) == 0;
	if (!ready && fd >= 0) {
		close(fd);
		return -1;
	}
	return fd;
}

// Between the add-on and LCDd: passes both ways what one connection at a time sends, and counts
// the command lines from the add-on.
class CCountingRelay
{
public:
	explicit CCountingRelay(int serverPort)
	    : fServerPort(serverPort), fPort(free_local_port()), fListen(local_socket(fPort, true)),
	      fWake(eventfd(0, EFD_CLOEXEC)), fThread([this] { Run(); })
	{
	}
	~CCountingRelay()
	{
		const uint64_t one = 1;
		(void)!write(fWake, &one, sizeof(one));
		fThread.join();
		close(fListen);
		close(fWake);
	}
	CCountingRelay(const CCountingRelay&) = delete;
	CCountingRelay& operator=(const CCountingRelay&) = delete;

	std::string PortName() const { return "lcdproc://127.0.0.1:" + std::to_string(fPort); }
	uint64 Commands() const { return fCommands; }

private:
	void Run()
	{
		for (;;) {
			pollfd waiting[2] = {{fListen, POLLIN, 0}, {fWake, POLLIN, 0}};
			if (poll(waiting, 2, -1) < 0 || (waiting[1].revents & POLLIN) != 0)
				return;
			const int client = accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
			const int server = local_socket(fServerPort, false);
			if (client >= 0 && server >= 0 && !Pass(client, server))
				return;
			for (int fd : {client, server}) {
				if (fd >= 0)
					close(fd);
			}
		}
	}

	// False when told to stop.
	bool Pass(int client, int server)
	{
		char buffer[4096];
		for (;;) {
			pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {fWake, POLLIN, 0}};
			if (poll(fds, 3, -1) < 0 || (fds[2].revents & POLLIN) != 0)
				return false;
			for (int side = 0; side < 2; side++) {
				if (fds[side].revents == 0)
					continue;
				const ssize_t got = read(fds[side].fd, buffer, sizeof(buffer));
				if (got <= 0 || write(fds[1 - side].fd, buffer, size_t(got)) != got)
					return true;
				if (side == 0)
					fCommands += uint64(std::count(buffer, buffer + got, '\n'));
			}
		}
	}

	int fServerPort;
	int fPort;
	int fListen;
	int fWake;
	std::atomic<uint64> fCommands = 0;
	std::thread fThread;
};

struct path_figures
{
	double cpuMsPerSecond = 0;
	double commandsPerSecond = 0;
	double updatesPerSecond = 0;
};

// Plays the demo into the add-on and measures; `commands` counts what the add-on sent so far.
template <typename CommandCount> path_figures measure(CEmulatedAddOn& lcd, CommandCount commands)
{
	VisualizationPlugin& plugin = lcd.Plugin();
	plugin.Init();
	// The first second sets the screen up; the figures are of the music after it.
	play_demo(plugin, 1000000);
	const auto cpuBefore = thread_cpu_seconds();
	const uint64 commandsBefore = commands();
	const uint64 updatesBefore = lcd.Module().Stats().screen_updates;
	const double seconds = double(play_demo(plugin, kPlayTime)) / 1e6;
	auto cpuAfter = thread_cpu_seconds();
	path_figures figures;
	figures.commandsPerSecond = double(commands() - commandsBefore) / seconds;
	figures.updatesPerSecond =
	    double(lcd.Module().Stats().screen_updates - updatesBefore) / seconds;
	plugin.Cleanup();
	for (const char* name : kAddOnThreads) {
		const double used = cpuAfter[name] - (cpuBefore.count(name) ? cpuBefore.at(name) : 0.0);
		figures.cpuMsPerSecond += 1000.0 * used / seconds;
	}
	return figures;
}

void print_figures(const std::string& path, const path_figures& figures)
{
	print_bench_row("lcdd", path, "add-on CPU, % of a core", figures.cpuMsPerSecond / 10.0, "%");
	print_bench_row("lcdd", path, "commands sent per second", figures.commandsPerSecond, "1/s");
	print_bench_row("lcdd", path, "screen updates reaching the module", figures.updatesPerSecond,
	                "1/s");
}

} // namespace

int main()
{
	if (lcdd_driver_folder().empty()) {
		std::fprintf(stderr, "glowbar-bench: LCDd (Debian package lcdproc) is not installed\n");
		return 0;
	}
	CTestPlayer player;
	player.Service().SetTitle("The Glowbar benchmark title, long enough to scroll");
	{
		CEmulatedAddOn lcd(kColumns, kRows, true);
		print_figures("20x4 title, direct",
		              measure(lcd, [&] { return lcd.Module().Stats().commands; }));
	}
	CTemporaryFolder folder;
	const int serverPort = free_local_port();
	CCountingRelay relay(serverPort);
	CEmulatedAddOn lcd(kColumns, kRows, true, "none", CModuleEmulator::kDefaultBitsPerSecond,
	                   relay.PortName().c_str());
	CLcddServer server(
	    folder.Path(), "MtxOrb",
	    "Device=" + lcd.Module().SlavePath() + "\nSize=20x4\nType=lcd\nSpeed=19200\n", serverPort);
	if (!server.Start()) {
		std::fprintf(stderr, "glowbar-bench: LCDd did not start\n%s", server.Log().c_str());
		return 1;
	}
	print_figures("20x4 title, LCDd", measure(lcd, [&] { return relay.Commands(); }));
	return 0;
}
