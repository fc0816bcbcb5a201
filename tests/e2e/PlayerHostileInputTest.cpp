// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player given what an attacker or a broken machine hands it: titles and names with
// terminal commands in them, files that claim absurd sizes, FIFOs where files belong.

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/ToneFile.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <termios.h>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
const std::string kPlayer = kBinDir + "/glowbar-player";
const std::string kRecorder = kBinDir + "/vis_Recorder.so";
constexpr bigtime_t kSecond = 1000000;

class PlayerHostileInputTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	CPlayerProcess::Setup PlayerRun(std::vector<std::string> arguments, bool terminal = false)
	{
		arguments.insert(arguments.begin(), kPlayer);
		arguments.insert(arguments.end(), {"--mute", "--addon", kRecorder});
		CPlayerProcess::Setup setup{arguments, headless_environment(fRoot), terminal};
		setup.environment["GLOWBAR_RECORDER_LOG"] = fRoot / "calls";
		return setup;
	}

	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

// Whether text holds a control character a terminal acts on: C0 but the line ends the
// terminal's own output has, DEL, C1 (in UTF-8 or as a byte).
bool holds_commands_other_than_csi(const std::string& text)
{
	for (size_t i = 0; i < text.size(); i++) {
		const unsigned char byte = text[i];
		// The player's own drawing uses CSI (ESC [) and ESC 7 / ESC 8, nothing else.
		if (byte == 0x1B && i + 1 < text.size() &&
		    (text[i + 1] == '[' || text[i + 1] == '7' || text[i + 1] == '8'))
			continue;
		if ((byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F ||
		    (byte == 0xC2 && i + 1 < text.size() && (unsigned char)text[i + 1] >= 0x80 &&
		     (unsigned char)text[i + 1] <= 0x9F))
			return true;
	}
	return false;
}

} // namespace

TEST_F(PlayerHostileInputTest, TitlesAndNamesReachTheTerminalWithoutControlCharacters)
{
	// OSC 0 would set the terminal window's title, OSC 52 the clipboard, C1 CSI clear the screen.
	const std::string title = "\033]0;owned\007Song\033]52;c;aGk=\007\xC2\x9B"
	                          "2J";
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "tagged.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000,
	                            {440.0}, 3.0, title, error))
	    << error;
	const std::string missing = fRoot / "\033]0;named\007.wav";

	CPlayerProcess player(PlayerRun({"--verbose", missing, fRoot / "tagged.wav"}, true));
	ASSERT_TRUE(player.WaitForOutput("?]0;owned?Song?]52;c;aGk=??2J", 20 * kSecond))
	    << player.Output();
	player.Type("q");
	ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Output();
	const std::string output = player.Output();
	EXPECT_NE(output.find("cannot play '" + fRoot.Path() + "/?]0;named?.wav'"), std::string::npos)
	    << output;
	EXPECT_NE(output.find("playing '?]0;owned?Song"), std::string::npos) << output;
	EXPECT_FALSE(holds_commands_other_than_csi(output)) << output;
}

namespace {

// A WAV file of 4 KB of silence whose header claims any rate and channel count.
void write_claiming_wav(const std::string& path, uint32 rate, uint16 channels)
{
	const uint32 dataSize = 4096 - 44;
	const auto le32 = [](std::string& out, uint32 value) {
		for (int i = 0; i < 4; i++)
			out += char(value >> (8 * i));
	};
	const auto le16 = [](std::string& out, uint16 value) {
		out += char(value);
		out += char(value >> 8);
	};
	std::string bytes = "RIFF";
	le32(bytes, 36 + dataSize);
	bytes += "WAVEfmt ";
	le32(bytes, 16);
	le16(bytes, 1); // PCM
	le16(bytes, channels);
	le32(bytes, rate);
	le32(bytes, rate * 2u * channels);
	le16(bytes, uint16(2 * channels));
	le16(bytes, 16);
	bytes += "data";
	le32(bytes, dataSize);
	bytes.append(dataSize, '\0');
	std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST_F(PlayerHostileInputTest, RatesBeyondStudioAudioAreRefusedWithTheFilesName)
{
	struct Case
	{
		uint32 rate;
		uint16 channels;
	};
	for (const Case& test : {Case{2000000000, 1}, Case{1000000000, 8}, Case{768001, 2}}) {
		const std::string path = fRoot / ("claims-" + std::to_string(test.rate) + ".wav");
		write_claiming_wav(path, test.rate, test.channels);
		SCOPED_TRACE(path);
		CPlayerProcess player(PlayerRun({path}));
		EXPECT_EQ(player.Wait(30 * kSecond), 1);
		EXPECT_EQ(player.Errors(), "glowbar-player: cannot play '" + path +
		                               "': its sample rate of " + std::to_string(test.rate) +
		                               " Hz is outside the 1000 to 768000 Hz the player plays\n");
	}
	// The highest rate it takes plays.
	const std::string highest = fRoot / "768k.wav";
	std::string error;
	ASSERT_TRUE(write_tone_file(highest, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 768000, {440.0, 880.0},
	                            0.5, "", error))
	    << error;
	CPlayerProcess player(PlayerRun({highest}));
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
}

TEST_F(PlayerHostileInputTest, AFifoOrADeviceIsNoSoundFileAndTheRunGoesOn)
{
	const std::string fifo = fRoot / "sound.fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, {440.0},
	                            0.3, "", error));
	// Opening a FIFO for reading waits for a writer that never comes, unless asked not to.
	CPlayerProcess player(PlayerRun({fifo, "/dev/zero", fRoot / "good.wav"}));
	ASSERT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
	EXPECT_EQ(player.Errors(),
	          "glowbar-player: cannot play '" + fifo + "': it is not a regular file\n" +
	              "glowbar-player: cannot play '/dev/zero': it is not a regular file\n");
}

TEST_F(PlayerHostileInputTest, EveryDeadlySignalAndCtrlZGiveTheTerminalBack)
{
	const auto keys_mode = [](tcflag_t modes) { return !(modes & ECHO) && !(modes & ICANON); };
	for (int signal : {SIGQUIT, SIGABRT, SIGUSR1, SIGALRM, SIGPIPE}) {
		SCOPED_TRACE(strsignal(signal));
		CPlayerProcess player(PlayerRun({}, true));
		ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond)) << player.Output();
		ASSERT_TRUE(keys_mode(player.TerminalLocalModes()));
		player.Signal(signal);
		EXPECT_EQ(player.Wait(20 * kSecond), 128 + signal);
		const tcflag_t modes = player.TerminalLocalModes();
		EXPECT_TRUE((modes & ICANON) && (modes & ECHO));
		const std::string output = player.Output();
		EXPECT_GT(output.rfind("\033[?25h"), output.rfind("\033[?25l")) << output;
	}

	// Stopped, the terminal is the shell's; going on, the player's again.
	CPlayerProcess player(PlayerRun({}, true));
	ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond)) << player.Output();
	player.Signal(SIGTSTP);
	EXPECT_TRUE(wait_for([&] { return !keys_mode(player.TerminalLocalModes()); }, 20 * kSecond));
	player.Signal(SIGCONT);
	EXPECT_TRUE(wait_for([&] { return keys_mode(player.TerminalLocalModes()); }, 20 * kSecond));
	player.Type("q");
	EXPECT_EQ(player.Wait(20 * kSecond), 0);
	const tcflag_t modes = player.TerminalLocalModes();
	EXPECT_TRUE((modes & ICANON) && (modes & ECHO));
}

TEST_F(PlayerHostileInputTest, AFifoAsTheScreenFileWhoseReaderHasGoneDoesNotHoldTheExit)
{
	const std::string fifo = fRoot / "screen.fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// A reader at the start, as a pipeline has one, that is gone by the end.
	const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(reader, 0);
	CPlayerProcess player(PlayerRun({"--emulate-lcd", "--screen-out", fifo}));
	ASSERT_TRUE(wait_for([&] {
		return read_file(fRoot / "calls").find("render") != std::string::npos;
	})) << player.Errors();
	close(reader);
	player.Signal(SIGTERM);
	EXPECT_EQ(player.Wait(20 * kSecond), 1);
	EXPECT_EQ(player.Errors(), "glowbar-player: cannot write '" + fifo + "': Device not ready\n");
}

TEST_F(PlayerHostileInputTest, AnAddOnsSaveThatCannotBeWrittenEndsNoPlayer)
{
#ifdef __SANITIZE_THREAD__
	GTEST_SKIP() << "under the thread sanitizer a 512 KB file is written as the program starts, "
	                "which no file size limit small enough lets through";
#endif
	// Past the file size limit the system would end the player with SIGXFSZ as the add-on
	// writes its settings.
	CPlayerProcess::Setup setup{{"/bin/sh", "-c", "ulimit -f 0; exec \"$@\"", "sh", kPlayer,
	                             "--mute", "--emulate-lcd", "--duration", "0.5"},
	                            headless_environment(fRoot)};
	CPlayerProcess player(setup);
	EXPECT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
	const std::filesystem::path folder = std::filesystem::path(fRoot.SettingsFile()).parent_path();
	if (std::filesystem::exists(folder))
		for (const auto& entry : std::filesystem::directory_iterator(folder))
			ADD_FAILURE() << "left behind: " << entry.path();
}
