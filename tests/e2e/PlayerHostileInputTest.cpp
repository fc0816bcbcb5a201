// glowbar-player given what an attacker or a broken machine hands it: titles and names with
// terminal commands in them, files that claim absurd sizes, FIFOs where files belong.

#include "PlayerProcess.h"

#include "TemporaryFolder.h"
#include "TextFile.h"
#include "ToneFile.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <csignal>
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
