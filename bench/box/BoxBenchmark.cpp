// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player on a music box, the LCD on a separate mtxorb-emu, no terminal and no display:
// the CPU it takes following a real MPD that plays into its fifo output, and for each source of
// sound (a FIFO, an ALSA PCM, the sound server's monitor) the time from a change in the sound to
// the change of the cell on the emulated screen.

#include <bench/support/BenchTable.h>
#include <bench/support/CpuShares.h>
#include <tests/harness/BandTones.h>
#include <tests/harness/ModuleProcess.h>
#include <tests/harness/MpdServer.h>
#include <tests/harness/PcmWriter.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/ToneFile.h>
#include <tests/harness/WaitFor.h>

#include <settings/GlowbarSettings.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kPlayer = std::string(GLOWBAR_BIN_DIR) + "/glowbar-player";
constexpr bigtime_t kSettleTime = 3000000;
constexpr bigtime_t kMeasureTime = 20000000;
constexpr int32 kRate = 48000;
constexpr int kChanges = 7;
// Three bands a column at the default 20 columns: band 25 is column 8's.
constexpr int32 kBand = 25;
constexpr size_t kColumn = 8;

// The bar of the tone's column on the screen now; -1 when the screen cannot be read.
int32 bar_of_tone(CModuleProcess& module)
{
	const std::vector<std::string> rows = module.ScreenRows();
	if (rows.empty())
		return -1;
	const std::vector<int32> heights = bar_heights(rows);
	return heights.size() > kColumn ? heights[kColumn] : -1;
}

// From sound on to the tone's cell lit, kChanges times, in milliseconds, sorted; empty when
// the screen never followed.
std::vector<double> latencies(CModuleProcess& module, const std::function<void(bool)>& sound)
{
	std::vector<double> found;
	// Once shown before the clock runs: the player's start is no part of the figure.
	sound(true);
	if (!wait_for([&] { return bar_of_tone(module) > 0; }, kGenerousTimeout, 0))
		return {};
	for (int i = 0; i < kChanges; i++) {
		sound(false);
		if (!wait_for([&] { return bar_of_tone(module) == 0; }, kGenerousTimeout, 0))
			return {};
		const bigtime_t start = system_time();
		sound(true);
		if (!wait_for([&] { return bar_of_tone(module) > 0; }, kGenerousTimeout, 0))
			return {};
		found.push_back(double(system_time() - start) / 1000.0);
	}
	std::sort(found.begin(), found.end());
	return found;
}

// The median and the slowest of the times found; what failed when none were.
void print_latencies(const std::string& what, const std::string& figure,
                     const std::vector<double>& found, const std::string& errors)
{
	if (found.empty()) {
		std::fprintf(stderr, "glowbar-bench: the LCD did not follow %s: %s\n", what.c_str(),
		             errors.c_str());
		return;
	}
	print_bench_row("box", what, figure + ", median", found[found.size() / 2], "ms");
	print_bench_row("box", what, figure + ", slowest", found.back(), "ms");
}

class CBoxBench
{
public:
	CBoxBench()
	{
		std::filesystem::create_directory(fRoot / "config");
		mkdir((fRoot / "runtime").c_str(), 0700);
		setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
		CGlowbarSettings settings; // the defaults: 20x2 on serial1, no title
		settings.Write();
		fEnvironment = {{"XDG_CONFIG_HOME", fRoot / "config"},
		                {"XDG_RUNTIME_DIR", fRoot / "runtime"},
		                {"HOME", fRoot.Path()},
		                {"PULSE_SERVER", "unix:" + fRoot / "no-sound-server"},
		                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + fRoot / "no-bus"},
		                {"GLOWBAR_DISPLAY", "none"},
		                {"DISPLAY", ""},
		                {"WAYLAND_DISPLAY", ""}};
		fModule = std::make_unique<CModuleProcess>(fEnvironment, fRoot / "screen.txt");
	}

	bool Ready() { return fModule->Published(); }
	void CpuWithMpd();
	void Latency(const std::string& source, const std::vector<std::string>& arguments,
	             const std::function<void(bool)>& sound,
	             std::map<std::string, std::string> changes = {});
	CTemporaryFolder& Root() { return fRoot; }

private:
	CTemporaryFolder fRoot;
	std::map<std::string, std::string> fEnvironment;
	std::unique_ptr<CModuleProcess> fModule;
};

void CBoxBench::CpuWithMpd()
{
	if (!CMpdServer::Installed()) {
		std::fprintf(stderr, "glowbar-bench: no mpd and mpc; ./glowbar deps installs them\n");
		return;
	}
	CMpdServer server(fRoot / "mpd");
	std::string error;
	bool playing = server.Start();
	for (const char* title : {"Tone", "Other"})
		playing =
		    playing && write_tone_file(server.MusicFolder() + "/" + title + ".flac",
		                               SF_FORMAT_FLAC | SF_FORMAT_PCM_16, CMpdServer::kFifoRate,
		                               {220.0, 1760.0}, 60.0, title, error, "Glowbar");
	playing = playing && server.Mpc({"update", "--wait"}) && server.Mpc({"add", "/"}) &&
	          server.Mpc({"repeat", "on"}) && server.Mpc({"play"});
	if (!playing) {
		std::fprintf(stderr, "glowbar-bench: MPD did not play: %s %s\n", error.c_str(),
		             server.Log().c_str());
		return;
	}
	const std::vector<std::string> command = {kPlayer, "--follow-mpd=" + server.Address(), "--fifo",
	                                          server.FifoPath() + ":" + CMpdServer::kFifoFormat};
	{
		CPlayerProcess player({command, fEnvironment});
		snooze(kSettleTime);
		const cpu_shares shares = measure_cpu_shares(player.Pid(), kMeasureTime);
		const bool alive = player.Started() && !player.Wait(0);
		player.Signal(SIGTERM);
		player.Wait(10000000);
		if (!alive) {
			std::fprintf(stderr, "glowbar-bench: the player ended early: %s\n",
			             player.Errors().c_str());
			return;
		}
		print_cpu_rows("box", "mpd+fifo", shares);
	}

	// From MPD's next song to its title on the LCD's top row: the follower's part and the
	// add-on's polling of the FrontEnd record (every half second).
	CGlowbarSettings settings;
	settings.fDisplaySongInfo = true;
	settings.Write();
	CPlayerProcess player({command, fEnvironment});
	std::vector<double> found;
	const auto title_row = [&] {
		const std::vector<std::string> rows = fModule->ScreenRows();
		return rows.empty() ? std::string() : rows[0].substr(0, rows[0].find_last_not_of(' ') + 1);
	};
	// mpc names the song it switched to as the player's title rule does: "Artist - Title".
	for (int i = 0; i < kChanges; i++) {
		// Changes at different moments of the add-on's half-second polling, not each one just
		// after the poll that showed the last.
		snooze(bigtime_t(i) * 137000 % 500000);
		std::string said;
		const bigtime_t start = system_time();
		if (!server.Mpc({"next"}, &said) ||
		    !wait_for([&] { return title_row() == said.substr(0, said.find('\n')); },
		              kGenerousTimeout, 0)) {
			found.clear();
			break;
		}
		found.push_back(double(system_time() - start) / 1000.0);
	}
	std::sort(found.begin(), found.end());
	player.Signal(SIGTERM);
	player.Wait(10000000);
	settings.fDisplaySongInfo = false;
	settings.Write();
	print_latencies("mpd title", "next song to LCD title", found, player.Errors());
}

void CBoxBench::Latency(const std::string& source, const std::vector<std::string>& arguments,
                        const std::function<void(bool)>& sound,
                        std::map<std::string, std::string> changes)
{
	std::vector<std::string> command = {kPlayer, "--title", "bench"};
	command.insert(command.end(), arguments.begin(), arguments.end());
	std::map<std::string, std::string> environment = fEnvironment;
	for (const auto& [name, value] : changes)
		environment[name] = value;
	CPlayerProcess player({command, environment});
	const std::vector<double> found = latencies(*fModule, sound);
	player.Signal(SIGTERM);
	player.Wait(10000000);
	print_latencies(source, "sound to LCD cell", found, player.Errors());
}

} // namespace

int main()
{
	// A writer whose reader went away gets EPIPE instead of being killed.
	signal(SIGPIPE, SIG_IGN);
	CBoxBench bench;
	if (!bench.Ready()) {
		std::fprintf(stderr, "glowbar-bench: mtxorb-emu did not start\n");
		return 0;
	}
	bench.CpuWithMpd();

	const CBandAnalyzer analyzer(kRate, 2);
	const double hz = band_tones(analyzer, {kBand})[0];
	const std::string pipe = bench.Root() / "sound.fifo";
	mkfifo(pipe.c_str(), 0600);
	{
		CPcmWriter writer(pipe, kRate, 0);
		bench.Latency("fifo", {"--follow-desktop", "--fifo", pipe + ":48000:16:2"},
		              [&](bool on) { writer.SetTone(on ? hz : 0); });
	}
	{
		// ALSA's file plug-in reads its capture from the pipe: a PCM without hardware, which
		// reads in pieces of its own as a real device's periods do.
		std::ofstream(bench.Root() / ".asoundrc")
		    << "pcm.glowbarbench {\n  type plug\n  slave { pcm \"glowbarfile\" format S16_LE rate "
		    << kRate << " channels 2 }\n}\npcm.glowbarfile {\n  type file\n  slave.pcm \"null\"\n"
		    << "  file \"/dev/null\"\n  infile \"" << pipe << "\"\n  format \"raw\"\n}\n";
		CPcmWriter writer(pipe, kRate, 0);
		bench.Latency("alsa file plug-in", {"--follow-desktop", "--alsa", "glowbarbench"},
		              [&](bool on) { writer.SetTone(on ? hz : 0); });
	}
	{
		CSoundServer server(bench.Root() / "services");
		if (!server.Start()) {
			std::fprintf(stderr, "glowbar-bench: no sound server: %s\n", server.Log().c_str());
			return 0;
		}
		CTonePlayer tone(server.Address(), CSoundServer::kDefaultSink, {hz, hz});
		wait_for([&] { return tone.Playing(); });
		bench.Latency("pulse monitor", {"--follow-desktop"}, [&](bool on) { tone.SetMuted(!on); },
		              {{"PULSE_SERVER", server.Address()}});
	}
	return 0;
}
