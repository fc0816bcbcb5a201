// SPDX-License-Identifier: GPL-2.0-or-later

#include "SoundServer.h"

#include <tests/desktop/LocalSocket.h>
#include <tests/harness/WaitFor.h>

#include <pulse/simple.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Runs a PulseAudio server as a child process and plays test tones into it. The server's
// constructor only writes the script that Start passes to pulseaudio, so Stop and Start bring back
// the same sinks and socket. The tone player is an ordinary client with a thread of its own,
// steered through atomic flags that the thread reads between and during its writes.
constexpr bigtime_t kSecond = 1000000;
constexpr int32 kToneRate = 44100;

} // namespace

CSoundServer::CSoundServer(const std::string& folder) : fFolder(folder), fSocket(folder + "/native")
{
	std::filesystem::create_directories(fFolder);
	mkdir((fFolder + "/runtime").c_str(), 0700);
	std::ofstream config(fFolder + "/server.pa");
	// Start passes -n, which keeps the default script from loading, so the server begins with just
	// these modules. auth-anonymous=1 lets clients in without a cookie.
	config << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << fSocket << "\n"
	       << "load-module module-null-sink sink_name=" << kDefaultSink
	       << " sink_properties=device.description=Glowbar-test\n"
	       << "load-module module-null-sink sink_name=" << kOtherSink
	       << " sink_properties=device.description=Glowbar-other\n"
	       << "set-default-sink " << kDefaultSink << "\n";
}

CSoundServer::~CSoundServer()
{
	Stop();
}

bool CSoundServer::Start()
{
	// Running as root is allowed outside system mode, with a warning.
	CPlayerProcess::Setup setup{{"/usr/bin/pulseaudio", "-n", "-F", fFolder + "/server.pa",
	                             "--daemonize=no", "--exit-idle-time=-1", "--system=false",
	                             "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"},
	                            {{"HOME", fFolder},
	                             {"XDG_RUNTIME_DIR", fFolder + "/runtime"},
	                             {"PULSE_RUNTIME_PATH", fFolder + "/runtime"},
	                             {"PULSE_STATE_PATH", fFolder + "/state"},
	                             {"XDG_CONFIG_HOME", fFolder + "/config"},
	                             {"DBUS_SESSION_BUS_ADDRESS", ""},
	                             {"DISPLAY", ""}}};
	setup.ownProcessGroup = true; // Freeze holds it stopped
	// The new process is started before the assignment destroys an old one, so a running server
	// must be stopped first to free the socket.
	fProcess = std::make_unique<CPlayerProcess>(setup);
	return fProcess->Started() &&
	       wait_for([this] { return fProcess->Wait(0) || socket_takes_connections(fSocket); },
	                30 * kSecond) &&
	       !fProcess->Wait(0);
}

void CSoundServer::Stop()
{
	if (fProcess == nullptr)
		return;
	Freeze(false);
	fProcess->Signal(SIGKILL);
	fProcess->Wait(30 * kSecond);
	fProcess.reset();
}

// While the process is stopped the kernel still queues connections on its listening socket, so
// clients connect and then wait for an answer.
void CSoundServer::Freeze(bool frozen)
{
	if (fProcess != nullptr)
		fProcess->Signal(frozen ? SIGSTOP : SIGCONT);
}

// Stop drops the process together with its collected text, so the log must be fetched before.
std::string CSoundServer::Log()
{
	return fProcess != nullptr ? fProcess->Errors() : std::string();
}

// fThread is declared last, so the frequencies and flags are ready when Run begins.
CTonePlayer::CTonePlayer(const std::string& server, const std::string& sink,
                         std::vector<double> frequencies)
    : fFrequencies(std::move(frequencies)), fThread(&CTonePlayer::Run, this, server, sink)
{
}

CTonePlayer::~CTonePlayer()
{
	// Run looks at fQuit between writes, so the join waits for the write in progress; a server
	// held by Freeze holds that up too.
	fQuit = true;
	fThread.join();
}

// With two tones the target buffer is 44100 / 20 * 2 * 4 = 17640 bytes, a twentieth of a second.
void CTonePlayer::Run(std::string server, std::string sink)
{
	const int32 channels = int32(fFrequencies.size());
	const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kToneRate, uint8(channels)};
	// A short buffer, so that a write waits at most a few hundredths of a second.
	pa_buffer_attr buffering{uint32(-1), uint32(kToneRate / 20 * channels * sizeof(float)),
	                         uint32(-1), uint32(-1), uint32(-1)};
	int error;
	pa_simple* stream = pa_simple_new(server.c_str(), "Glowbar tone", PA_STREAM_PLAYBACK,
	                                  sink.c_str(), "tone", &format, nullptr, &buffering, &error);
	if (stream == nullptr)
		return;
	std::vector<float> samples(size_t(kToneRate / 100) * channels);
	int64 frame = 0;
	while (!fQuit) {
		for (size_t i = 0; i < samples.size(); i++) {
			// Samples are interleaved: with two channels, sample 5 is frame 2 of channel 1. Time
			// counts from the start of the stream, so the sines run on unbroken from one write to
			// the next.
			const double time = double(frame + int64(i) / channels) / kToneRate;
			samples[i] =
			    fMuted ? 0.0f : float(0.5 * std::sin(2 * M_PI * fFrequencies[i % channels] * time));
		}
		// Advances while muted too, so the tones come back in the phase they would have had.
		frame += kToneRate / 100;
		if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(float), &error) < 0)
			break;
		fPlaying = true;
	}
	pa_simple_free(stream);
}
