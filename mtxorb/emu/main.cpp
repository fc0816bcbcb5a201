// SPDX-License-Identifier: GPL-2.0-or-later
// mtxorb-emu: a Matrix Orbital module on a pseudo-terminal, for anyone without the hardware.
#include <mtxorb/emu/EmulatorOptions.h>

#include <cmdline/CommandLine.h>

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ModulePicture.h>
#include <mtxorb/OutputFile.h>
#include <mtxorb/PortLink.h>
#include <mtxorb/ScreenText.h>
#include <mtxorb/TerminalPicture.h>

#include <TerminalText.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kShowIntervalMs = 50; // about 20 pictures a second
constexpr double kPngPitch = 4;     // pixels per dot when no size is given

double now_seconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// Says so when status is a failure to write path; whether it was written.
bool written(const std::string& path, status_t status)
{
	if (status != B_OK)
		fprintf(stderr, "mtxorb-emu: cannot write %s: %s\n", terminal_text(path).c_str(),
		        status_text(status));
	return status == B_OK;
}

std::string stats_json(const module_stats& stats)
{
	char text[704];
	snprintf(text, sizeof(text),
	         "{\n  \"bytes\": %llu,\n  \"commands\": %llu,\n  \"unknown\": %llu,\n"
	         "  \"out_of_range\": %llu,\n  \"cut\": %llu,\n  \"flushed_bytes\": %llu,\n"
	         "  \"speed_mismatch\": %llu,\n  \"frames\": %llu,\n  \"screen_updates\": %llu,\n  "
	         "\"seconds\": %.3f,\n"
	         "  \"frames_per_second\": %.3f,\n  \"updates_per_second\": %.3f\n}\n",
	         (unsigned long long)stats.bytes, (unsigned long long)stats.commands,
	         (unsigned long long)stats.unknown, (unsigned long long)stats.out_of_range,
	         (unsigned long long)stats.cut, (unsigned long long)stats.flushed_bytes,
	         (unsigned long long)stats.speed_mismatch, (unsigned long long)stats.frames,
	         (unsigned long long)stats.screen_updates, stats.seconds, stats.frames_per_second,
	         stats.updates_per_second);
	return text;
}

// The screen and picture files, as asked for; false when one could not be written.
bool write_pictures(const CModuleEmulator& module, const emulator_options& options)
{
	bool ok = true;
	CModuleScreen screen = module.Screen();
	if (!options.screen.empty())
		ok = written(options.screen,
		             write_output_file(options.screen.c_str(), render_text(screen))) &&
		     ok;
	if (!options.png.empty()) {
		int32 width = options.pngWidth, height = options.pngHeight;
		if (width == 0)
			CModuleGeometry::SizeFor(screen.Columns(), screen.Rows(), kPngPitch, width, height);
		ok = written(options.png, write_png(screen, options.png.c_str(), width, height)) && ok;
	}
	return ok;
}

// Draws the module in place at the terminal's width; drawnWidth is the width of the last
// picture, 0 before the first.
void show(const CModuleEmulator& module, int32& drawnWidth)
{
	const int32 width = terminal_width(STDOUT_FILENO);
	// Lines drawn for another width would wrap or leave their ends behind.
	std::string picture = width != drawnWidth ? "\033[2J\033[H" : "\033[H";
	drawnWidth = width;
	picture += render_terminal(module.Screen(), width);
	fwrite(picture.data(), 1, picture.size(), stdout);
	fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
	emulator_options options;
	std::string error;
	if (!parse_options(argc, argv, options, error))
		return usage_error("mtxorb-emu", error);
	if (options.help) {
		fputs(kUsage, stdout);
		return 0;
	}
	if (options.version)
		return print_version("mtxorb-emu");

	// Files written during or at the end of the run, before it starts.
	for (const std::string* output :
	     {&options.capture, &options.screen, &options.png, &options.stats})
		if (!output->empty() && !check_output_file("mtxorb-emu", *output))
			return 1;

	// Signals arrive through a descriptor, so none of the work happens in a handler. The mask
	// is set before the module's thread exists, which inherits it.
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	// Its terminal closing ends it as well: a link left behind would outlive the module.
	sigaddset(&signals, SIGHUP);
	sigaddset(&signals, SIGUSR1);
	// A terminal that changes its size gets a picture for the new width at once.
	sigaddset(&signals, SIGWINCH);
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
	int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	if (signalFd < 0) {
		fprintf(stderr, "mtxorb-emu: cannot watch signals: %s\n", strerror(errno));
		return 1;
	}

	CModuleEmulator module(options.columns, options.rows, options.bitsPerSecond, options.model,
	                       options.firmware);
	if (module.InitCheck() != B_OK) {
		fprintf(stderr, "mtxorb-emu: cannot create a pseudo-terminal: %s\n",
		        status_text(module.InitCheck()));
		return 1;
	}
	const std::pair<const std::string&, status_t (CModuleEmulator::*)(const char*)> captures[] = {
	    {options.capture, &CModuleEmulator::StartCapture},
	    {options.captureTimed, &CModuleEmulator::StartTimedCapture}};
	for (const auto& [path, start] : captures) {
		if (!written(path, path.empty() ? B_OK : (module.*start)(path.c_str())))
			return 1;
	}
	if (!options.name.empty()) {
		status_t status = module.Publish(options.name.c_str());
		if (status != B_OK) {
			fprintf(stderr, "mtxorb-emu: cannot publish the port as '%s': %s\n",
			        terminal_text(options.name).c_str(), publish_failure_text(status).c_str());
			return 1;
		}
		fprintf(stderr, "mtxorb-emu: %dx%d module on port %s (%s -> %s)\n", options.columns,
		        options.rows, terminal_text(options.name).c_str(),
		        terminal_text(module.PublishedPath()).c_str(), module.SlavePath().c_str());
	} else {
		fprintf(stderr, "mtxorb-emu: %dx%d module on port %s\n", options.columns, options.rows,
		        module.SlavePath().c_str());
	}

	int32 drawnWidth = 0;
	if (options.show)
		fputs("\033[?25l", stdout);
	double end = options.duration > 0 ? now_seconds() + options.duration : 0;
	bool ok = true;
	for (;;) {
		int timeout = -1;
		if (end > 0)
			timeout = std::max(0, int(std::ceil((end - now_seconds()) * 1000)));
		if (options.show && (timeout < 0 || timeout > kShowIntervalMs))
			timeout = kShowIntervalMs;
		pollfd watched = {signalFd, POLLIN, 0};
		int ready = poll(&watched, 1, timeout);
		if (ready < 0 && errno != EINTR)
			break;
		if (ready > 0) {
			signalfd_siginfo info;
			if (read(signalFd, &info, sizeof(info)) == ssize_t(sizeof(info))) {
				if (info.ssi_signo != SIGUSR1 && info.ssi_signo != SIGWINCH)
					break;
				if (info.ssi_signo == SIGUSR1)
					ok = write_pictures(module, options) && ok;
			}
		}
		if (options.show)
			show(module, drawnWidth);
		if (end > 0 && now_seconds() >= end)
			break;
	}
	module.Stop();
	if (options.show) {
		show(module, drawnWidth);
		fputs("\033[?25h", stdout);
	}
	ok = write_pictures(module, options) && ok;
	if (!options.stats.empty())
		ok = written(options.stats,
		             write_output_file(options.stats.c_str(), stats_json(module.Stats()))) &&
		     ok;
	// A capture that could not be written all through is reported once, at the end.
	ok = written(options.capture, module.CaptureStatus()) && ok;
	ok = written(options.captureTimed, module.TimedCaptureStatus()) && ok;
	close(signalFd);
	return ok ? 0 : 1;
}
