// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player --follow-mpd as a music box runs it: a real MPD of the test's own, in the
// foreground on its own port, playing generated FLAC, Ogg and WAV files into its fifo output
// (and a null output), driven with mpc; the LCD on a separate mtxorb-emu whose screen is read
// while the player runs.

#include <tests/harness/BandTones.h>
#include <tests/harness/ModuleProcess.h>
#include <tests/harness/MpdServer.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/TitleSettings.h>
#include <tests/harness/ToneFile.h>
#include <tests/harness/WaitFor.h>

#include <player/desktop/PulseMonitorSource.h>
#include <player/engine/BandAnalyzer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>

namespace {

const std::string kPlayer = std::string(GLOWBAR_BIN_DIR) + "/glowbar-player";
constexpr bigtime_t kSecond = 1000000;

class FollowMpdEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!CMpdServer::Installed())
			GTEST_SKIP() << "mpd and mpc are not installed (./glowbar deps installs them)";
		ASSERT_EQ(write_title_settings(20, 2), B_OK);
	}

	// The music: a 440 Hz FLAC with artist and title, a 5 kHz Ogg with a title alone, a 440 Hz
	// WAV without tags; each long enough to be looked at.
	void MakeMusic(CMpdServer& server)
	{
		const struct
		{
			const char* name;
			int format;
			double hz;
			const char* title;
			const char* artist;
		} files[] = {
		    {"1 low.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 440.0, "Low", "Glow"},
		    {"2 high.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 5000.0, "High", ""},
		    {"sub/3 plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 440.0, "", ""},
		};
		std::filesystem::create_directories(server.MusicFolder() + "/sub");
		for (const auto& file : files) {
			std::string error;
			ASSERT_TRUE(write_tone_file(server.MusicFolder() + "/" + file.name, file.format,
			                            CMpdServer::kFifoRate, {file.hz, file.hz}, 60.0, file.title,
			                            error, file.artist))
			    << error;
		}
		ASSERT_TRUE(server.Mpc({"update", "--wait"}));
	}

	std::map<std::string, std::string> Environment() const { return headless_environment(fRoot); }

	// The column of the bar that shows a tone, at three bands a column.
	size_t ColumnOf(double hz) const { return size_t(fAnalyzer.BandOf(float(hz)) / 3); }

	// Waits until the title row starts with title and the tallest bar is in column (or, with
	// column -1, no bar shows).
	bool ShowsWithin(CModuleProcess& module, const std::string& title, int column,
	                 std::vector<std::string>& rows)
	{
		return wait_for(
		    [&] {
			    rows = module.ScreenRows();
			    if (rows.size() != 2 || rows[0].rfind(title, 0) != 0 ||
			        (title.empty() && rows[0] != std::string(20, ' ')))
				    return false;
			    const std::vector<int32> heights = bar_heights(rows, 1);
			    const auto tallest = std::max_element(heights.begin(), heights.end());
			    if (column < 0)
				    return tallest == heights.end() || *tallest == 0;
			    return tallest != heights.end() && *tallest > 0 &&
			           tallest - heights.begin() == column;
		    },
		    30 * kSecond, 50000);
	}

	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
	const CBandAnalyzer fAnalyzer{CMpdServer::kFifoRate, 2};
};

// How the process holds path open: O_RDONLY, O_WRONLY or O_RDWR for each descriptor that leads
// to it, from /proc.
std::vector<int> access_modes(pid_t pid, const std::string& path)
{
	std::vector<int> modes;
	const std::string folder = "/proc/" + std::to_string(pid);
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(folder + "/fd", error)) {
		if (std::filesystem::read_symlink(entry.path(), error) != path)
			continue;
		const std::string info = read_file(folder + "/fdinfo/" + entry.path().filename().string());
		const size_t flags = info.find("flags:");
		if (flags != std::string::npos)
			modes.push_back(int(std::stoul(info.substr(flags + 6), nullptr, 8)) & O_ACCMODE);
	}
	return modes;
}

} // namespace

TEST_F(FollowMpdEndToEndTest, TheLcdFollowsMpdsSongsStateAndSoundAndMpdGoingAway)
{
	CMpdServer server(fRoot / "mpd");
	ASSERT_TRUE(server.Start()) << server.Log();
	MakeMusic(server);
	ASSERT_TRUE(server.Mpc({"add", "/"}));

	CModuleProcess module(Environment(), fRoot / "screen.txt");
	ASSERT_TRUE(module.Published()) << module.Process().Errors();
	// The connection named as mpc names it: MPD_HOST and MPD_PORT.
	std::map<std::string, std::string> environment = Environment();
	environment["MPD_HOST"] = "127.0.0.1";
	environment["MPD_PORT"] = std::to_string(server.Port());
	CPlayerProcess player(
	    {{kPlayer, "--follow-mpd", "--fifo", server.FifoPath() + ":" + CMpdServer::kFifoFormat},
	     environment});

	std::vector<std::string> rows;
	const int low = int(ColumnOf(440.0)), high = int(ColumnOf(5000.0));
	ASSERT_NE(low, high);
	ASSERT_TRUE(server.Mpc({"play", "1"}));
	EXPECT_TRUE(ShowsWithin(module, "Glow - Low", low, rows)) << rows[0] << "\n"
	                                                          << rows[1] << "\n"
	                                                          << player.Errors();
	// The pipe is only ever read.
	EXPECT_EQ(access_modes(player.Pid(), server.FifoPath()), std::vector<int>{O_RDONLY});

	// Paused: the title stays, the bars fall.
	ASSERT_TRUE(server.Mpc({"pause"}));
	EXPECT_TRUE(ShowsWithin(module, "Glow - Low", -1, rows)) << rows[1];
	ASSERT_TRUE(server.Mpc({"play"}));
	EXPECT_TRUE(ShowsWithin(module, "Glow - Low", low, rows)) << rows[1];

	ASSERT_TRUE(server.Mpc({"next"}));
	EXPECT_TRUE(ShowsWithin(module, "High", high, rows)) << rows[0] << "\n" << rows[1];
	// No tags: the file's name without its folder and extension.
	ASSERT_TRUE(server.Mpc({"next"}));
	EXPECT_TRUE(ShowsWithin(module, "3 plain", low, rows)) << rows[0] << "\n" << rows[1];

	ASSERT_TRUE(server.Mpc({"stop"}));
	EXPECT_TRUE(ShowsWithin(module, "", -1, rows)) << rows[0] << "\n" << rows[1];

	// MPD killed while it plays: the title goes, the loss is said once however often the
	// connection is tried again, and the player follows the MPD that starts again.
	ASSERT_TRUE(server.Mpc({"play", "1"}));
	EXPECT_TRUE(ShowsWithin(module, "Glow - Low", low, rows)) << rows[1];
	server.Kill();
	EXPECT_TRUE(ShowsWithin(module, "", -1, rows)) << rows[0] << "\n" << rows[1];
	ASSERT_TRUE(wait_for([&] { return count_of(player.Errors(), "no MPD at") > 0; }));
	snooze(7 * kSecond); // two more attempts
	EXPECT_EQ(count_of(player.Errors(), "no MPD at"), 1u) << player.Errors();
	ASSERT_TRUE(server.Start()) << server.Log();
	ASSERT_TRUE(server.Mpc({"add", "/"}));
	ASSERT_TRUE(server.Mpc({"play", "2"}));
	EXPECT_TRUE(ShowsWithin(module, "High", high, rows)) << rows[0] << "\n" << rows[1];

	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}

TEST_F(FollowMpdEndToEndTest, WithoutAFifoOrAlsaTheSoundIsTheSoundServersMonitor)
{
	std::filesystem::create_directory(fRoot / "services");
	CSoundServer sound(fRoot / "services");
	ASSERT_TRUE(sound.Start()) << sound.Log();
	// A tone in column 8's middle band at the server's rate, apart from the 440 Hz of MPD's song
	// (which MPD plays into its own outputs, not the server).
	const CBandAnalyzer analyzer(CPulseMonitorSource::kSampleRate, CPulseMonitorSource::kChannels);
	CTonePlayer tone(sound.Address(), CSoundServer::kDefaultSink, band_tones(analyzer, {25, 25}));
	ASSERT_TRUE(wait_for([&] { return tone.Playing(); }));
	ASSERT_NE(ColumnOf(440.0), 8u);

	CMpdServer server(fRoot / "mpd");
	ASSERT_TRUE(server.Start()) << server.Log();
	MakeMusic(server);
	ASSERT_TRUE(server.Mpc({"add", "/"}));
	ASSERT_TRUE(server.Mpc({"play", "1"}));
	CModuleProcess module(Environment(), fRoot / "screen.txt");
	ASSERT_TRUE(module.Published()) << module.Process().Errors();
	std::map<std::string, std::string> environment = Environment();
	environment["PULSE_SERVER"] = sound.Address();
	CPlayerProcess player({{kPlayer, "--follow-mpd=" + server.Address()}, environment});
	std::vector<std::string> rows;
	EXPECT_TRUE(ShowsWithin(module, "Glow - Low", 8, rows)) << rows[0] << "\n"
	                                                        << rows[1] << "\n"
	                                                        << player.Errors();
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}

TEST_F(FollowMpdEndToEndTest, APasswordMpdRefusesEndsThePlayer)
{
	CMpdServer server(fRoot / "mpd", "secret");
	ASSERT_TRUE(server.Start()) << server.Log();
	const std::string place = "127.0.0.1:" + std::to_string(server.Port());
	const struct
	{
		std::string address;
		int exit;
		std::string message;
	} cases[] = {
	    {"wrong@" + place, 1, "refused the password"},
	    {place, 1, "wants a password"},
	    {"secret@" + place, 0, ""},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.address);
		CPlayerProcess player(
		    {{kPlayer, "--follow-mpd=" + test.address, "--fifo", server.FifoPath(), "--addon",
		      std::string(GLOWBAR_BIN_DIR) + "/vis_Recorder.so", "--verbose"},
		     Environment()});
		if (test.exit == 0) {
			// Let in: MPD's state (stopped, no title) is read and served.
			EXPECT_TRUE(wait_for(
			    [&] { return player.Errors().find("MPD shows no title") != std::string::npos; },
			    30 * kSecond))
			    << player.Errors();
			player.Signal(SIGTERM);
		}
		ASSERT_EQ(player.Wait(30 * kSecond), test.exit) << player.Errors();
		if (!test.message.empty())
			EXPECT_NE(player.Errors().find(test.message), std::string::npos) << player.Errors();
		else
			EXPECT_EQ(player.Errors().find("MPD at"), std::string::npos) << player.Errors();
	}
}
