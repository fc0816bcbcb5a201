// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player --follow-desktop as users run it, with a sound server and a session bus of
// the test's own.

#include <tests/harness/BandTones.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/RecordedRenders.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/SessionBus.h>
#include <tests/harness/SoundServer.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <player/desktop/PulseMonitorSource.h>
#include <settings/GlowbarSettings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
const std::string kPlayer = kBinDir + "/glowbar-player";
constexpr bigtime_t kSecond = 1000000;

class FollowDesktopEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::filesystem::create_directory(fRoot / "config");
		mkdir((fRoot / "runtime").c_str(), 0700);
		ASSERT_TRUE(fServer.Start()) << fServer.Log();
		ASSERT_TRUE(fBus.Start());
	}

	CPlayerProcess::Setup PlayerRun(std::vector<std::string> arguments,
	                                std::map<std::string, std::string> changes = {})
	{
		arguments.insert(arguments.begin(), kPlayer);
		std::map<std::string, std::string> environment = {
		    {"XDG_CONFIG_HOME", fRoot / "config"},
		    {"XDG_RUNTIME_DIR", fRoot / "runtime"},
		    {"PULSE_SERVER", fServer.Address()},
		    {"DBUS_SESSION_BUS_ADDRESS", fBus.Address()},
		    {"GLOWBAR_RECORDER_LOG", fRoot / "calls"},
		    {"GLOWBAR_DISPLAY", "none"},
		    {"DISPLAY", ""},
		    {"WAYLAND_DISPLAY", ""}};
		for (const auto& [name, value] : changes)
			environment[name] = value;
		return {arguments, environment};
	}

	CTemporaryFolder fRoot;
	CSoundServer fServer{fRoot / "services"};
	CSessionBus fBus{fRoot / "services"};
	const CBandAnalyzer fAnalyzer{CPulseMonitorSource::kSampleRate, CPulseMonitorSource::kChannels};
};

} // namespace

TEST_F(FollowDesktopEndToEndTest, TheFramesFollowTheDesktopsSoundWithoutAnyMediaPlayer)
{
	CTonePlayer tone(fServer.Address(), CSoundServer::kDefaultSink,
	                 band_tones(fAnalyzer, {20, 45}));
	ASSERT_TRUE(wait_for([&] { return tone.Playing(); }));
	CPlayerProcess player(PlayerRun({"--follow-desktop", "--addon", kBinDir + "/vis_Recorder.so",
	                                 "--duration", "2", "--verbose"}));
	ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
	// Without a media player there is no title, and that is what is said: never "playing ''".
	EXPECT_NE(player.Errors().find("the desktop shows no title\n"), std::string::npos)
	    << player.Errors();
	EXPECT_EQ(player.Errors().find("''"), std::string::npos) << player.Errors();
	EXPECT_NE(player.Errors().find("glowbar-player: playing the sound from "), std::string::npos)
	    << player.Errors();

	size_t renders = 0, toneRenders = 0;
	for (const std::string& call : lines_of(read_file(fRoot / "calls"))) {
		if (call.rfind("render 2 ", 0) != 0)
			continue;
		renders++;
		toneRenders += call.size() > 6 && call.substr(call.size() - 6) == " 20 45";
	}
	// Two seconds of sound at 40 or more frames a second, nearly all of them the tone's.
	EXPECT_GE(renders, 80u);
	EXPECT_GE(toneRenders * 10, renders * 9) << toneRenders << " of " << renders;
}

TEST_F(FollowDesktopEndToEndTest, TheFramesFallToNothingWhileTheServerIsGoneAndComeBackWithIt)
{
	const auto renders = [this] { return recorded_stereo_renders(fRoot / "calls"); };
	const auto rendered = [&](const std::string& bands, size_t from) {
		return a_render_ends_in(renders(), bands, from);
	};
	auto tone = std::make_unique<CTonePlayer>(fServer.Address(), CSoundServer::kDefaultSink,
	                                          band_tones(fAnalyzer, {20, 45}));
	CPlayerProcess player(PlayerRun({"--follow-desktop", "--addon", kBinDir + "/vis_Recorder.so"}));
	ASSERT_TRUE(wait_for([&] { return rendered(" 20 45", 0); }, 30 * kSecond)) << player.Errors();

	fServer.Stop();
	tone.reset();
	const size_t beforeSilence = renders().size();
	ASSERT_TRUE(wait_for([&] { return rendered(" 0 0", beforeSilence); }, 30 * kSecond))
	    << player.Errors();

	ASSERT_TRUE(fServer.Start()) << fServer.Log();
	tone = std::make_unique<CTonePlayer>(fServer.Address(), CSoundServer::kDefaultSink,
	                                     band_tones(fAnalyzer, {20, 45}));
	const size_t beforeReturn = renders().size();
	EXPECT_TRUE(wait_for([&] { return rendered(" 20 45", beforeReturn); }, 30 * kSecond));
	// The log of a service has one line for the server's going and one for its return, not
	// one for each attempt in between, and without --verbose.
	const auto said = [&](const std::string& text) {
		size_t count = 0;
		for (const std::string& line : lines_of(player.Errors()))
			count += line.find(text) != std::string::npos;
		return count;
	};
	EXPECT_TRUE(wait_for([&] { return said("recording from the sound server's") == 1; }))
	    << player.Errors();
	EXPECT_EQ(said("the bars fall quiet, connecting again every 3 s"), 1u) << player.Errors();
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}

TEST_F(FollowDesktopEndToEndTest, TheLcdShowsTheSoundAndTheTitleOfTheTrackPlaying)
{
	CGlowbarSettings settings;
	settings.fDisplayWidth = 20;
	settings.fDisplayHeight = 2;
	settings.fDisplaySongInfo = true;
	settings.fSerialDevice = "serial1";
	{
		CScopedEnvironment config("XDG_CONFIG_HOME", fRoot / "config");
		ASSERT_EQ(settings.Write(), B_OK);
	}
	// Three bands a column at 20 columns: column 8's middle band.
	CTonePlayer tone(fServer.Address(), CSoundServer::kDefaultSink,
	                 band_tones(fAnalyzer, {25, 25}));
	CPlayerProcess media(
	    CPlayerProcess::Setup{{MPRIS_TEST_PLAYER, "glowbartest", "Playing", "Tone|One", "Second"},
	                          {{"DBUS_SESSION_BUS_ADDRESS", fBus.Address()}}});
	ASSERT_TRUE(wait_for([&] { return media.Output() == "ready\n"; }, 30 * kSecond));

	CPlayerProcess player(PlayerRun({"--follow-desktop", "--emulate-lcd", "--duration", "5",
	                                 "--verbose", "--screen-out", fRoot / "screen.txt"}));
	ASSERT_TRUE(
	    wait_for([&] { return player.Errors().find("plays 'Tone - One'") != std::string::npos; },
	             30 * kSecond))
	    << player.Errors();
	media.Signal(SIGUSR1);
	ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
	EXPECT_NE(player.Errors().find("plays 'Second'"), std::string::npos) << player.Errors();

	const auto rows = lines_of(read_file(fRoot / "screen.txt"));
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[0].substr(0, 6), "Second") << rows[0];
	// The bottom row: the tone's column is the one lit highest.
	const std::vector<std::string> bottom = cells_of(rows[1]);
	ASSERT_GT(bottom.size(), 8u) << rows[1];
	for (size_t column = 0; column < bottom.size(); column++) {
		if (column != 8) {
			EXPECT_GT(bar_cell_height(bottom[8]), bar_cell_height(bottom[column])) << rows[1];
		}
	}
}

TEST_F(FollowDesktopEndToEndTest, SaysWhatIsMissingAndEndsOrListsTheSources)
{
	struct Case
	{
		const char* what;
		std::vector<std::string> arguments;
		std::map<std::string, std::string> environment;
		int exit;
		std::string message; // on standard output when the exit is 0, else on standard error
	};
	const std::vector<Case> cases = {
	    {"no sound server",
	     {"--follow-desktop"},
	     {{"PULSE_SERVER", "unix:" + fRoot / "nothing-here"}},
	     1,
	     "glowbar-player: no sound server: "},
	    {"no such source",
	     {"--follow-desktop", "--source", "nosuch"},
	     {},
	     1,
	     "glowbar-player: no sound source 'nosuch': "},
	    {"the sources",
	     {"--list-sources"},
	     {},
	     0,
	     "glowbartest.monitor\tMonitor of Glowbar-test\n"},
	    {"a fixed title, no bus needed",
	     {"--follow-desktop", "--title", "Fixed", "--addon", kBinDir + "/vis_Recorder.so",
	      "--duration", "1"},
	     {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + fRoot / "nothing-here"}},
	     0,
	     ""},
	    {"a source without following",
	     {"--source", "x"},
	     {},
	     2,
	     "glowbar-player: --source and --mpris need --follow-desktop"},
	    {"files while following",
	     {"--follow-desktop", "song.wav"},
	     {},
	     2,
	     "glowbar-player: --follow-desktop plays no files"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		const bigtime_t start = system_time();
		CPlayerProcess player(PlayerRun(test.arguments, test.environment));
		ASSERT_EQ(player.Wait(30 * kSecond), test.exit) << player.Errors();
		EXPECT_LT(system_time() - start, 15 * kSecond);
		const std::string said = test.exit == 0 ? player.Output() : player.Errors();
		EXPECT_NE(said.find(test.message), std::string::npos) << said;
	}
}

TEST_F(FollowDesktopEndToEndTest, WithoutASessionBusTheSoundIsFollowedAndTheTitlesComeWithOne)
{
	// No bus at the start, then one, then a restart of it: each loss is said once, and each new
	// bus brings the titles back.
	fBus.Stop();
	CPlayerProcess player(
	    PlayerRun({"--follow-desktop", "--verbose", "--addon", kBinDir + "/vis_Recorder.so"}));
	const auto said = [&](const std::string& text, size_t times) {
		return wait_for(
		    [&] {
			    const std::string errors = player.Errors();
			    size_t count = 0;
			    for (size_t at = 0; (at = errors.find(text, at)) != std::string::npos; at++)
				    count++;
			    return count == times;
		    },
		    30 * kSecond);
	};
	ASSERT_TRUE(said("glowbar-player: no session bus: ", 1)) << player.Errors();
	EXPECT_TRUE(
	    wait_for([&] { return read_file(fRoot / "calls").find("render") != std::string::npos; },
	             30 * kSecond));
	for (const char* title : {"First", "Again"}) {
		SCOPED_TRACE(title);
		ASSERT_TRUE(fBus.Start());
		CPlayerProcess media(
		    CPlayerProcess::Setup{{MPRIS_TEST_PLAYER, "glowbartest", "Playing", title},
		                          {{"DBUS_SESSION_BUS_ADDRESS", fBus.Address()}}});
		ASSERT_TRUE(wait_for([&] { return media.Output() == "ready\n"; }, 30 * kSecond));
		EXPECT_TRUE(said(std::string("plays '") + title + "'", 1)) << player.Errors();
		media.Signal(SIGTERM);
		media.Wait(30 * kSecond);
		fBus.Stop();
		ASSERT_TRUE(said("glowbar-player: no session bus: ", title[0] == 'F' ? 2 : 3))
		    << player.Errors();
	}
	EXPECT_TRUE(said("glowbar-player: found the session bus; following its titles", 2))
	    << player.Errors();
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}

// Following has one endless track: n says there is none after it, and the player goes on.
TEST_F(FollowDesktopEndToEndTest, NextWhileFollowingSaysThereIsNoNextTrack)
{
	CPlayerProcess::Setup setup =
	    PlayerRun({"--follow-desktop", "--addon", kBinDir + "/vis_Recorder.so", "--verbose"});
	setup.terminal = true;
	CPlayerProcess player(setup);
	ASSERT_TRUE(player.WaitForOutput("playing the sound from", 30 * kSecond)) << player.Output();
	player.Type("n");
	ASSERT_TRUE(player.WaitForOutput("no next track: the player shows what the followed source "
	                                 "plays",
	                                 10 * kSecond))
	    << player.Output();
	EXPECT_FALSE(player.Wait(500000).has_value()) << player.Output();
	player.Type("q");
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Output();
}
