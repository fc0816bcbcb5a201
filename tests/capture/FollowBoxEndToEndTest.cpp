// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player on a music box: its sound from a FIFO or an ALSA capture PCM, with neither a
// sound server nor a session bus. ALSA's PCM is the test's own, in an .asoundrc of its own: the
// file plug-in reading its capture from a named pipe the test writes.

#include <tests/harness/BandTones.h>
#include <tests/harness/PcmWriter.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/RecordedRenders.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/TitleSettings.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>

namespace {

const std::string kPlayer = std::string(GLOWBAR_BIN_DIR) + "/glowbar-player";
constexpr bigtime_t kSecond = 1000000;
constexpr int32 kRate = 48000;

class FollowBoxEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		signal(SIGPIPE, SIG_IGN);
		ASSERT_EQ(write_title_settings(20, 2), B_OK);
		// ALSA reads ~/.asoundrc: the capture PCM "glowbartest" records what the pipe carries,
		// as 16-bit stereo at 48 kHz, converted to whatever the player asks for.
		std::ofstream(fRoot / ".asoundrc")
		    << "pcm.glowbartest {\n  type plug\n  slave { pcm \"glowbarfile\" format S16_LE rate "
		    << kRate
		    << " channels 2 }\n  hint { show on description \"Glowbar test capture\" }\n}\n"
		    << "pcm.glowbarfile {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n"
		    << "  infile \"" << fPipe << "\"\n  format \"raw\"\n}\n";
		ASSERT_EQ(mkfifo(fPipe.c_str(), 0600), 0);
	}

	CPlayerProcess::Setup PlayerRun(std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), kPlayer);
		std::map<std::string, std::string> environment = headless_environment(fRoot);
		environment["HOME"] = fRoot.Path();
		environment["PULSE_SERVER"] = "unix:" + fRoot / "no-sound-server";
		environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + fRoot / "no-bus";
		return {arguments, environment};
	}

	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
	const std::string fPipe = fRoot / "sound.fifo";
	const CBandAnalyzer fAnalyzer{kRate, 2};
};

} // namespace

TEST_F(FollowBoxEndToEndTest, TheLcdShowsTheSoundOfAFifoOrAnAlsaPcmWithoutTitleOrDesktop)
{
	const struct
	{
		const char* what;
		std::vector<std::string> sound;
	} cases[] = {
	    {"a FIFO", {"--fifo", fPipe + ":48000:16:2"}},
	    {"ALSA", {"--alsa", "glowbartest"}},
	};
	// Three bands a column at 20 columns: column 8's middle band.
	const double hz = band_tones(fAnalyzer, {25})[0];
	for (const auto& test : cases) {
		SCOPED_TRACE(test.what);
		CPcmWriter writer(fPipe, kRate, hz);
		std::vector<std::string> arguments = {"--follow-desktop", "--emulate-lcd", "--screen-out",
		                                      fRoot / "screen.txt"};
		arguments.insert(arguments.end(), test.sound.begin(), test.sound.end());
		CPlayerProcess player(PlayerRun(arguments));
		// Four seconds of sound: the bus is looked for again in them. (ALSA's file plug-in
		// reads in pieces of its own, so the player's clock is not the writer's.)
		ASSERT_TRUE(wait_for([&] { return writer.Written() >= 4 * kRate; }, 60 * kSecond))
		    << player.Errors();
		player.Signal(SIGTERM);
		ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
		// Tried again after three seconds, said once.
		EXPECT_EQ(count_of(player.Errors(), "no session bus"), 1u) << player.Errors();
		EXPECT_NE(player.Errors().find("showing no title"), std::string::npos) << player.Errors();

		const std::vector<std::string> rows = lines_of(read_file(fRoot / "screen.txt"));
		ASSERT_EQ(rows.size(), 2u);
		EXPECT_EQ(rows[0], std::string(20, ' '));
		const std::vector<int32> heights = bar_heights(rows, 1);
		ASSERT_EQ(heights.size(), 20u) << rows[1];
		for (size_t column = 0; column < heights.size(); column++) {
			if (column != 8) {
				EXPECT_GT(heights[8], heights[column]) << rows[1];
			}
		}
	}
}

TEST_F(FollowBoxEndToEndTest, WithoutASoundServerTheSourcesAreAlsasCapturePcms)
{
	CPlayerProcess player(PlayerRun({"--list-sources"}));
	ASSERT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
	EXPECT_NE(player.Output().find("glowbartest\tGlowbar test capture\n"), std::string::npos)
	    << player.Output();
	EXPECT_NE(player.Errors().find("no sound server"), std::string::npos) << player.Errors();
}

TEST_F(FollowBoxEndToEndTest, SaysWhatIsWrongWithTheSoundAsked)
{
	std::ofstream(fRoot / "file.raw") << "not a pipe";
	const struct
	{
		std::vector<std::string> arguments;
		int exit;
		std::string message;
	} cases[] = {
	    {{"--follow-desktop", "--fifo", fRoot / "file.raw"}, 1, "is no FIFO but a regular file"},
	    {{"--follow-desktop", "--fifo", fPipe + ":44100:12:2"}, 2, "RATE:BITS:CHANNELS"},
	    {{"--follow-desktop", "--alsa", "nosuchpcm"}, 1, "cannot record from ALSA's 'nosuchpcm'"},
	    {{"--fifo", fPipe}, 2, "--fifo and --alsa need --follow-desktop or --follow-mpd"},
	    {{"--follow-mpd", "--fifo", fPipe, "--alsa", "glowbartest"}, 2, "give --fifo or --alsa"},
	    {{"--follow-desktop", "--follow-mpd"}, 2, "give one"},
	    {{"--follow-mpd", "song.wav"}, 2, "--follow-mpd plays no files"},
	    {{"--follow-desktop", "--source", "x", "--alsa", "glowbartest"}, 2, "--source names"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.message);
		CPlayerProcess player(PlayerRun(test.arguments));
		ASSERT_EQ(player.Wait(30 * kSecond), test.exit) << player.Errors();
		EXPECT_NE(player.Errors().find(test.message), std::string::npos) << player.Errors();
	}
}

// ALSA's pulse plug-in as the capture PCM: a device paced by a real clock, which goes away with
// its server.
TEST_F(FollowBoxEndToEndTest, AnAlsaPcmThatStallsOrGoesAwayIsRecordedAgain)
{
	if (!std::filesystem::exists(
	        "/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so"))
		GTEST_SKIP() << "ALSA's pulse plug-in (libasound2-plugins) is not installed";
	std::filesystem::create_directory(fRoot / "services");
	CSoundServer server(fRoot / "services");
	ASSERT_TRUE(server.Start()) << server.Log();
	std::ofstream(fRoot / ".asoundrc", std::ios::app)
	    << "pcm.glowbarpulse {\n  type pulse\n  server \"" << server.Address() << "\"\n  device \""
	    << CSoundServer::kDefaultSink << ".monitor\"\n}\n";
	const std::vector<double> tones = band_tones(fAnalyzer, {20, 45});
	auto tone = std::make_unique<CTonePlayer>(server.Address(), CSoundServer::kDefaultSink, tones);
	ASSERT_TRUE(wait_for([&] { return tone->Playing(); }));

	CPlayerProcess::Setup setup =
	    PlayerRun({"--follow-desktop", "--alsa", "glowbarpulse", "--addon",
	               std::string(GLOWBAR_BIN_DIR) + "/vis_Recorder.so"});
	setup.environment["GLOWBAR_RECORDER_LOG"] = fRoot / "calls";
	// The plug-in's client library hangs for good when its server goes while a read holds a
	// piece of shared memory (its connection thread waits for the piece, the read for the
	// connection's lock); over the socket alone the loss is seen as it should be.
	std::ofstream(fRoot / "pulse-client.conf") << "enable-shm = no\nenable-memfd = no\n";
	setup.environment["PULSE_CLIENTCONFIG"] = fRoot / "pulse-client.conf";
	setup.ownProcessGroup = true; // held stopped below
	CPlayerProcess player(setup);
	const auto renders = [&] { return recorded_stereo_renders(fRoot / "calls"); };
	const auto rendered = [&](const std::string& bands, size_t from) {
		return wait_for([&] { return a_render_ends_in(renders(), bands, from); }, 30 * kSecond,
		                10000);
	};
	ASSERT_TRUE(rendered(" 20 45", 0)) << player.Errors();

	// Held still for longer than ALSA's buffer: what piled up meanwhile does not stop it.
	player.Signal(SIGSTOP);
	snooze(kSecond);
	player.Signal(SIGCONT);
	EXPECT_TRUE(rendered(" 20 45", renders().size())) << player.Errors();

	// The server goes: silence, said once; it comes back: the device is opened again.
	server.Stop();
	tone.reset();
	EXPECT_TRUE(rendered(" 0 0", renders().size())) << player.Errors();
	ASSERT_TRUE(server.Start()) << server.Log();
	tone = std::make_unique<CTonePlayer>(server.Address(), CSoundServer::kDefaultSink, tones);
	EXPECT_TRUE(rendered(" 20 45", renders().size())) << player.Errors();
	EXPECT_EQ(count_of(player.Errors(), "lost ALSA's 'glowbarpulse'"), 1u) << player.Errors();
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}
