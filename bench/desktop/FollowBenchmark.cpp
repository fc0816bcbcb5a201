// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player --follow-desktop as it runs all day: a tone playing into a sound server of its
// own, the LCD on a separate mtxorb-emu, no terminal and no display. The CPU it takes, as a
// share of one core, in all and by thread.

#include <bench/support/CpuShares.h>
#include <bench/support/DesktopSession.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>
#include <settings/GlowbarSettings.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
constexpr bigtime_t kSettleTime = 3000000;
constexpr bigtime_t kMeasureTime = 20000000;

} // namespace

int main()
{
	CDesktopSession session;
	CGlowbarSettings settings; // the defaults: 20x2 on serial1, no title
	settings.Write();
	if (!session.Start())
		return 0;
	CTonePlayer tone(session.Server().Address(), CSoundServer::kDefaultSink, {220.0, 1760.0});
	wait_for([&] { return tone.Playing(); });

	const std::map<std::string, std::string>& environment = session.Environment();
	CPlayerProcess module({{kBinDir + "/mtxorb-emu", "--name", "serial1"}, environment});
	if (!wait_for([&] { return std::filesystem::exists(session.PortLink("serial1")); })) {
		std::fprintf(stderr, "glowbar-bench: mtxorb-emu did not start: %s\n",
		             module.Errors().c_str());
		return 0;
	}
	CPlayerProcess player({{kBinDir + "/glowbar-player", "--follow-desktop"}, environment});
	snooze(kSettleTime);

	// The follower's threads all live from its start to its end, so none is missed.
	const cpu_shares shares = measure_cpu_shares(player.Pid(), kMeasureTime);
	const bool alive = player.Started() && !player.Wait(0); // Wait(0) only looks
	player.Signal(SIGTERM);
	player.Wait(10000000);
	module.Signal(SIGTERM);
	module.Wait(10000000);
	if (!alive) {
		std::fprintf(stderr, "glowbar-bench: the player ended early: %s\n",
		             player.Errors().c_str());
		return 0;
	}

	print_cpu_rows("desktop", "follow", shares);
	return 0;
}
