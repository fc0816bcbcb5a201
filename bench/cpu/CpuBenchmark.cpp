// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on playing along with the player's own analysis of the demo track in real time, on a
// 40x4 emulated LCD with the title on and a player answering: the CPU its threads take per
// second of playback. Then the player's decoding of a sound file and its spectrum analysis
// flat out, as a multiple of real time.

#include <bench/support/BenchTable.h>
#include <bench/support/DemoPlayback.h>
#include <bench/support/EmulatedAddOn.h>
#include <bench/support/ThreadCpuTimes.h>
#include <player/engine/BandAnalyzer.h>
#include <player/engine/DemoSource.h>
#include <player/engine/SoundFileSource.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPlayer.h>

#include <OS.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr bigtime_t kPlayTime = 5000000;
constexpr int64 kDecodeSeconds = 30;

// The add-on's threads. The kernel keeps 15 bytes of a name, so the front end's thread
// "Kv-Amp FrontEnd" and its mailbox "Kv-Amp FrontEnd Mailbox" are counted together.
const char* const kRenderThread = "LCDRenderThread";
const char* const kFrontEndThreads = "Kv-Amp FrontEnd";

void measure_add_on_cpu()
{
	CTestPlayer player;
	player.Service().SetTitle("The Glowbar benchmark title, long enough to scroll");
	CEmulatedAddOn lcd(40, 4, true);
	VisualizationPlugin& plugin = lcd.Plugin();
	plugin.Init();

	const auto before = thread_cpu_seconds();
	const bigtime_t played = play_demo(plugin, kPlayTime);
	auto after = thread_cpu_seconds();
	plugin.Cleanup();

	const double playedSeconds = double(played) / 1e6;
	for (const char* name : {kRenderThread, kFrontEndThreads}) {
		const double used = after[name] - (before.count(name) ? before.at(name) : 0.0);
		print_bench_row("cpu", std::string("40x4 title: ") + name,
		                "CPU time per second of playback", 1000.0 * used / playedSeconds, "ms/s");
	}
}

// The demo track written out as a 16-bit WAV file, for the decoder to read back.
bool write_demo_file(const std::string& path, int64 seconds)
{
	CDemoSource demo;
	SF_INFO format = {};
	format.samplerate = demo.SampleRate();
	format.channels = demo.Channels();
	format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
	if (file == nullptr)
		return false;
	std::vector<float> block(size_t(4096) * demo.Channels());
	for (int64 left = seconds * demo.SampleRate(); left > 0;) {
		const int64 frames = demo.Read(block.data(), std::min<int64>(4096, left));
		sf_writef_float(file, block.data(), frames);
		left -= frames;
	}
	return sf_close(file) == 0;
}

void measure_decode_and_analysis()
{
	CTemporaryFolder folder;
	const std::string path = folder / "demo.wav";
	std::string error;
	if (!write_demo_file(path, kDecodeSeconds)) {
		std::fprintf(stderr, "glowbar-bench: cannot write %s\n", path.c_str());
		return;
	}
	std::unique_ptr<CSoundFileSource> source = CSoundFileSource::Open(path, error);
	if (!source) {
		std::fprintf(stderr, "glowbar-bench: %s\n", error.c_str());
		return;
	}
	CBandAnalyzer analyzer(source->SampleRate(), source->Channels());
	std::vector<float> samples(size_t(analyzer.HopSize()) * source->Channels());
	std::vector<uint8> spectrum(size_t(CBandAnalyzer::kBands) * source->Channels());
	int64 frames = 0;
	const bigtime_t start = system_time();
	for (int64 read; (read = source->Read(samples.data(), analyzer.HopSize())) > 0;) {
		analyzer.Push(samples.data(), int32(read));
		analyzer.Analyze(spectrum.data());
		frames += read;
	}
	const double elapsed = double(system_time() - start) / 1e6;
	const double audio = double(frames) / source->SampleRate();
	print_bench_row("cpu", "player: WAV decode + FFT", "speed as a multiple of real time",
	                elapsed > 0 ? audio / elapsed : 0, "x");
}

} // namespace

int main()
{
	measure_add_on_cpu();
	measure_decode_and_analysis();
	return 0;
}
