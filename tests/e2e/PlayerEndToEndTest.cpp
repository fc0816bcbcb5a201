// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player as users run it: the real binary with the built add-on, an emulated LCD, and
// temporary configuration and runtime folders.

#include <tests/harness/PlayerProcess.h>

#include <tests/harness/ScreenCells.h>
#include <tests/harness/TerminalScreen.h>

#include <player/engine/BandAnalyzer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/ToneFile.h>
#include <tests/harness/WaitFor.h>

#include <mtxorb/ModuleEmulator.h>
#include <settings/GlowbarSettings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <termios.h>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
const std::string kPlayer = kBinDir + "/glowbar-player";
const std::string kRecorder = kBinDir + "/vis_Recorder.so";
constexpr bigtime_t kSecond = 1000000;

class PlayerEndToEndTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	CPlayerProcess::Setup PlayerRun(std::vector<std::string> arguments, bool terminal = false)
	{
		arguments.insert(arguments.begin(), kPlayer);
		CPlayerProcess::Setup setup{arguments, headless_environment(fRoot), terminal};
		setup.environment["GLOWBAR_RECORDER_LOG"] = fRoot / "calls";
		return setup;
	}

	void WriteSettings(int8 columns, int8 rows, bool title, int32 bitsPerSecond = 19200)
	{
		CGlowbarSettings settings;
		settings.fDisplayWidth = columns;
		settings.fDisplayHeight = rows;
		settings.fDisplaySongInfo = title;
		settings.fSerialDevice = "serial1";
		settings.fSerialSpeed = bitsPerSecond;
		ASSERT_EQ(settings.Write(), B_OK);
	}

	std::string SettingsPath() const { return fRoot.SettingsFile(); }
	std::string PortLink(const std::string& name = "serial1") const
	{
		return fRoot.PortsFolder() + "/" + name;
	}
	std::vector<std::string> Calls() const { return lines_of(read_file(fRoot / "calls")); }
	size_t Renders() const
	{
		size_t count = 0;
		for (const std::string& call : Calls())
			count += call.rfind("render ", 0) == 0;
		return count;
	}

	// The test process reads and writes the same settings and ports as the player it runs.
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

} // namespace

TEST_F(PlayerEndToEndTest, AToneLightsItsColumnAndTheTitleShowsOnTheTopRow)
{
	struct Case
	{
		const char* file;
		int format;
		int8 columns;
		int8 rows;
		std::vector<int32> litColumns; // one per channel
	};
	const std::vector<Case> cases = {
	    {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 20, 4, {8, 15}},
	    {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 40, 2, {31, 37}},
	};
	const CBandAnalyzer analyzer(44100, 2);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.file);
		WriteSettings(test.columns, test.rows, true);
		// The middle band of each column: 3 bands a column at 20 columns, 1 at 40.
		const int32 bandsPerColumn = CBandAnalyzer::kBands / test.columns;
		std::vector<double> frequencies;
		for (int32 column : test.litColumns) {
			const int32 band = column * bandsPerColumn + bandsPerColumn / 2;
			frequencies.push_back(0.5 * (analyzer.BandLowHz(band) + analyzer.BandHighHz(band)));
		}
		std::string error;
		ASSERT_TRUE(write_tone_file(fRoot / test.file, test.format, 44100, frequencies, 5.0,
		                            "Tone test", error))
		    << error;

		CPlayerProcess player(
		    PlayerRun({fRoot / test.file, "--mute", "--emulate-lcd", "--duration", "3",
		               "--screen-out", fRoot / "screen.txt", "--png", fRoot / "screen.png"}));
		ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();

		const auto rows = lines_of(read_file(fRoot / "screen.txt"));
		ASSERT_EQ(rows.size(), size_t(test.rows));
		ASSERT_EQ(cells_of(rows[0]).size(), size_t(test.columns));
		EXPECT_EQ(rows[0].substr(0, 9), "Tone test");
		const std::vector<int32> heights = bar_heights(rows, 1);
		// A tone lifts the two bands on each side of its own: a column holding one of them may
		// stand as tall as the tone's; every other column stands lower.
		const auto nearTone = [&](int32 column) {
			for (int32 lit : test.litColumns) {
				const int32 band = lit * bandsPerColumn + bandsPerColumn / 2;
				if (column * bandsPerColumn + bandsPerColumn - 1 >= band - 2 &&
				    column * bandsPerColumn <= band + 2)
					return true;
			}
			return false;
		};
		for (int32 lit : test.litColumns) {
			EXPECT_GT(heights[lit], 0) << lit;
			for (int32 column = 0; column < test.columns; column++) {
				if (column == test.litColumns[0] || column == test.litColumns[1])
					continue;
				if (!nearTone(column))
					EXPECT_GT(heights[lit], heights[column]) << lit << " against " << column;
				else
					EXPECT_GE(heights[lit], heights[column]) << lit << " against " << column;
			}
		}
		EXPECT_EQ(read_file(fRoot / "screen.png").substr(1, 3), "PNG");
	}
}

TEST_F(PlayerEndToEndTest, TheTitleShowsOnTheEmulatedScreenAsTheModuleWouldShowIt)
{
	// UTF-8 with a letter the font has (ü) and one it lacks (é), then bytes that are no UTF-8:
	// 0xFE, the command byte, is the Latin-1 letter thorn.
	WriteSettings(20, 2, true);
	CPlayerProcess player(
	    PlayerRun({"--mute", "--emulate-lcd", "--duration", "2", "--title",
	               "Caf\xC3\xA9 M\xC3\xBCller\xFEX", "--screen-out", fRoot / "screen.txt"}));
	ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
	const auto rows = lines_of(read_file(fRoot / "screen.txt"));
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[0], "Cafe M\xC3\xBCllerthX      ");
}

// The emulated module runs at the speed the add-on is set to, as a module set to it would: the
// title reaches it whole.
TEST_F(PlayerEndToEndTest, TheEmulatedModuleRunsAtTheAddOnsSpeed)
{
	WriteSettings(20, 2, true, 57600);
	CPlayerProcess player(PlayerRun({"--mute", "--emulate-lcd", "--duration", "2", "--title",
	                                 "At 57600", "--screen-out", fRoot / "screen.txt"}));
	ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
	const auto rows = lines_of(read_file(fRoot / "screen.txt"));
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[0], "At 57600            ");
}

TEST_F(PlayerEndToEndTest, TheDemoTrackMovesEveryColumn)
{
	// The module is this test's own, published where the add-on looks for "serial1".
	WriteSettings(20, 2, false);
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);

	CPlayerProcess player(PlayerRun({"--mute", "--duration", "10"}));
	std::vector<int32> lowest(20, 16), highest(20, 0);
	while (!player.Wait(0)) {
		const std::vector<int32> heights = bar_heights(lines_of(module.RenderText()), 0);
		for (int32 column = 0; column < 20; column++) {
			lowest[column] = std::min(lowest[column], heights[column]);
			highest[column] = std::max(highest[column], heights[column]);
		}
		snooze(20000);
	}
	ASSERT_EQ(player.Wait(0), 0) << player.Errors();
	for (int32 column = 0; column < 20; column++) {
		EXPECT_GE(highest[column], 8) << column;
		EXPECT_GE(highest[column] - lowest[column], 4) << column;
	}
}

TEST_F(PlayerEndToEndTest, KeysPauseAskForTheAboutBoxAndQuitRestoresTheTerminal)
{
	CPlayerProcess player(PlayerRun({"--mute", "--addon", kRecorder}, true));
	ASSERT_TRUE(wait_for([&] { return Renders() >= 10; }, 20 * kSecond)) << player.Output();
	ASSERT_TRUE(player.WaitForOutput("playing", 10 * kSecond));

	player.Type(" ");
	ASSERT_TRUE(player.WaitForOutput("paused", 10 * kSecond)) << player.Output();
	const size_t paused = player.Output().size();
	player.Type(" ");
	ASSERT_TRUE(player.WaitForOutput("playing", 10 * kSecond, paused)) << player.Output();
	player.Type("a");
	EXPECT_TRUE(
	    wait_for([&] { return read_file(fRoot / "calls").find("about") != std::string::npos; },
	             10 * kSecond));
	player.Type("q");
	ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();

	const auto calls = Calls();
	ASSERT_GE(calls.size(), 4u);
	EXPECT_EQ(calls[0], "new");
	EXPECT_EQ(calls[1], "init");
	EXPECT_EQ(calls[2], "song Glowbar demo");
	EXPECT_EQ(calls[calls.size() - 2], "cleanup");
	EXPECT_EQ(calls.back(), "delete");
	const tcflag_t modes = player.TerminalLocalModes();
	EXPECT_TRUE((modes & ICANON) && (modes & ECHO));
	EXPECT_NE(player.Output().rfind("\033[?25h"), std::string::npos);
}

namespace {

// What a terminal of that size shows of the output, from byte from on.
CTerminalScreen terminal_after(const std::string& output, int32 columns, int32 rows,
                               size_t from = 0)
{
	CTerminalScreen screen(columns, rows);
	screen.Feed(output.substr(std::min(from, output.size())));
	return screen;
}

// The braille characters of the dots (U+2800 onwards) begin with these bytes.
const std::string kBraille = "\xE2\xA0";
const std::string kBrailleLit = "\xE2\xA3";

} // namespace

TEST_F(PlayerEndToEndTest, TheLcdInTheTerminalFitsItsWidthAndFollowsAResize)
{
	WriteSettings(40, 4, true);
	struct Case
	{
		uint16 columns;
		bool dots; // a 40-column module in dots takes 3 characters a cell and a border: 122
	};
	for (const Case& c :
	     {Case{130, true}, Case{122, true}, Case{120, false}, Case{80, false}, Case{30, false}}) {
		SCOPED_TRACE(c.columns);
		CPlayerProcess::Setup setup = PlayerRun({"--mute", "--emulate-lcd=40x4"}, true);
		setup.columns = c.columns;
		CPlayerProcess player(setup);
		// The title scrolls in on the top row: letters in a character a cell, lit dots else.
		ASSERT_TRUE(wait_for(
		    [&] {
			    const CTerminalScreen screen = terminal_after(player.Output(), c.columns, 30);
			    return c.dots ? screen.Holds(kBrailleLit) : screen.Holds("Glowbar");
		    },
		    20 * kSecond))
		    << terminal_after(player.Output(), c.columns, 30).Text();
		player.Type("q");
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();
		const CTerminalScreen screen = terminal_after(player.Output(), c.columns, 30);
		EXPECT_EQ(screen.Wraps(), 0) << screen.Text();
		EXPECT_EQ(screen.Holds(kBraille), c.dots) << screen.Text();
	}

	// A terminal window made narrower while the player runs, then wider again.
	CPlayerProcess::Setup setup = PlayerRun({"--mute", "--emulate-lcd=40x4"}, true);
	setup.columns = 130;
	CPlayerProcess player(setup);
	ASSERT_TRUE(wait_for(
	    [&] { return terminal_after(player.Output(), 130, 30).Holds(kBrailleLit); }, 20 * kSecond));
	for (uint16 columns : {80, 130}) {
		SCOPED_TRACE(columns);
		const size_t resized = player.Output().size();
		player.ResizeTerminal(columns, 30);
		// Drawn afresh for the new width: from the clearing of the screen on.
		size_t cleared = std::string::npos;
		ASSERT_TRUE(wait_for(
		    [&] {
			    const std::string output = player.Output();
			    cleared = output.find("\033[2J", resized);
			    return cleared != std::string::npos &&
			           terminal_after(output, columns, 30, cleared)
			               .Holds(columns < 122 ? "Glowbar" : kBrailleLit);
		    },
		    20 * kSecond));
		const CTerminalScreen screen = terminal_after(player.Output(), columns, 30, cleared);
		EXPECT_EQ(screen.Wraps(), 0) << screen.Text();
	}
	player.Type("q");
	EXPECT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();
}

TEST_F(PlayerEndToEndTest, ThePromptComesAfterTheAboutTextWhenThePlayerEnds)
{
	WriteSettings(20, 2, true);
	CPlayerProcess player(PlayerRun({"--mute", "--emulate-lcd=20x2", "--duration", "3"}, true));
	ASSERT_TRUE(wait_for([&] { return terminal_after(player.Output(), 100, 30).Holds("playing"); },
	                     20 * kSecond));
	// Without a display the About box is its text on standard error, the same terminal.
	player.Type("a");
	ASSERT_TRUE(player.WaitForOutput("Glowbar Plugin", 10 * kSecond)) << player.Output();
	ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();

	CTerminalScreen screen = terminal_after(player.Output(), 100, 30);
	const int32 aboutRow = [&] {
		for (int32 row = 0; row < 30; row++)
			if (screen.Line(row).find("Glowbar Plugin") != std::string::npos)
				return row;
		return -1;
	}();
	ASSERT_GE(aboutRow, 0) << screen.Text();
	// The shell writes its prompt where the cursor is.
	screen.Feed("PROMPT$ ");
	EXPECT_TRUE(screen.Holds("Glowbar Plugin")) << screen.Text();
	EXPECT_GT(screen.CursorRow(), aboutRow) << screen.Text();
	EXPECT_EQ(screen.Line(screen.CursorRow()), "PROMPT$") << screen.Text();
}

TEST_F(PlayerEndToEndTest, WithoutASoundDeviceThePlayerSaysOnceThatItPlaysSilently)
{
	CPlayerProcess::Setup setup = PlayerRun({"--addon", kRecorder, "--duration", "1"});
	// A sound driver that does not exist: no device at all.
	setup.environment["SDL_AUDIODRIVER"] = "none-such";
	CPlayerProcess player(setup);
	ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();
	const std::string errors = player.Errors();
	const size_t first = errors.find("playing silently\n");
	ASSERT_NE(first, std::string::npos) << errors;
	EXPECT_EQ(errors.find("playing silently", first + 1), std::string::npos) << errors;
}

TEST_F(PlayerEndToEndTest, WhilePausedTheBarsFallToEmptyUnderTheTitleAndRiseOnPlay)
{
	WriteSettings(20, 2, true);
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	const auto bars = [&] {
		int32 total = 0;
		for (int32 height : bar_heights(lines_of(module.RenderText()), 1))
			total += height;
		return total;
	};
	const auto titleShown = [&] {
		return lines_of(module.RenderText())[0].rfind("Glowbar demo", 0) == 0;
	};

	CPlayerProcess player(PlayerRun({"--mute"}, true));
	ASSERT_TRUE(wait_for([&] { return bars() > 20 && titleShown(); }, 20 * kSecond))
	    << module.RenderText();
	player.Type(" ");
	ASSERT_TRUE(player.WaitForOutput("paused", 10 * kSecond)) << player.Output();
	EXPECT_TRUE(wait_for([&] { return bars() == 0; }, 10 * kSecond)) << module.RenderText();
	EXPECT_TRUE(titleShown()) << module.RenderText();

	player.Type(" ");
	EXPECT_TRUE(wait_for([&] { return bars() > 20; }, 10 * kSecond)) << module.RenderText();
	player.Type("q");
	ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();
}

TEST_F(PlayerEndToEndTest, PreferencesOpenOnlyWithADisplay)
{
	for (const char* display : {"none", "offscreen"}) {
		SCOPED_TRACE(display);
		std::filesystem::remove(fRoot / "calls");
		CPlayerProcess::Setup setup = PlayerRun({"--mute", "--addon", kRecorder}, true);
		setup.environment["GLOWBAR_DISPLAY"] = display;
		CPlayerProcess player(setup);
		// A frame shows the track is under way: the status line says "playing" from its first
		// drawing on, and a player quit before its first track has played nothing.
		ASSERT_TRUE(wait_for([&] { return Renders() >= 1; }, 20 * kSecond)) << player.Output();
		player.Type("p");
		if (std::string(display) == "none") {
			EXPECT_TRUE(
			    player.WaitForOutput("the preferences window needs a display", 10 * kSecond))
			    << player.Output();
		}
		// The about call, which always works, shows that the keys before it were read.
		player.Type("a");
		ASSERT_TRUE(
		    wait_for([&] { return read_file(fRoot / "calls").find("about") != std::string::npos; },
		             10 * kSecond));
		player.Type("q");
		ASSERT_EQ(player.Wait(20 * kSecond), 0);
		const bool prefsShown = read_file(fRoot / "calls").find("prefs") != std::string::npos;
		EXPECT_EQ(prefsShown, std::string(display) == "offscreen");
	}
}

TEST_F(PlayerEndToEndTest, ASignalStopsCleanlyAndTheSettingsAreWritten)
{
	for (int signal : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(signal);
		std::filesystem::remove(SettingsPath());
		CPlayerProcess player(PlayerRun({"--mute", "--emulate-lcd=40x4"}));
		ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(PortLink()); }, 20 * kSecond))
		    << player.Errors();
		player.Signal(signal);
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();
		EXPECT_FALSE(std::filesystem::is_symlink(PortLink()));

		CGlowbarSettings settings;
		ASSERT_EQ(settings.Read(), B_OK);
		EXPECT_EQ(settings.fDisplayWidth, 20);
		EXPECT_STREQ(settings.fSerialDevice.String(), "serial1");
	}

	CPlayerProcess recorded(PlayerRun({"--mute", "--addon", kRecorder}));
	ASSERT_TRUE(wait_for([&] { return Renders() >= 3; }, 20 * kSecond)) << recorded.Errors();
	recorded.Signal(SIGTERM);
	ASSERT_EQ(recorded.Wait(20 * kSecond), 0);
	const auto calls = Calls();
	EXPECT_EQ(calls[calls.size() - 2], "cleanup");
	EXPECT_EQ(calls.back(), "delete");
}

TEST_F(PlayerEndToEndTest, BadFilesAndOptionsGiveTheirMessagesAndExitCodes)
{
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, {440.0},
	                            0.3, "", error));
	std::ofstream(fRoot / "junk.mp3") << "no audio in here";
	std::ofstream(fRoot / "empty.wav");
	const std::string empty = fRoot / "empty.wav";
	const std::string noFolder = fRoot / "no/such/folder/screen.png";
	const std::string folder = fRoot.Path();
	const std::string missing = fRoot / "missing.wav";
	const std::string junk = fRoot / "junk.mp3";
	const std::string noAddOn = fRoot / "none.so";

	struct Case
	{
		std::vector<std::string> arguments;
		int exitCode;
		std::string message; // a line of standard error, or its start
	};
	const std::vector<Case> cases = {
	    {{missing},
	     1,
	     "glowbar-player: cannot play '" + missing + "': No such file or directory\n"},
	    {{junk, fRoot / "good.wav"},
	     0,
	     "glowbar-player: cannot play '" + junk +
	         "': it is not a sound file the player can read\n"},
	    {{empty}, 1, "glowbar-player: cannot play '" + empty + "': it is empty\n"},
	    // Output files are looked at before anything plays.
	    {{"--emulate-lcd", "--png", noFolder},
	     1,
	     "glowbar-player: cannot write '" + noFolder + "': No such file or directory\n"},
	    {{"--emulate-lcd", "--screen-out", folder},
	     1,
	     "glowbar-player: cannot write '" + folder + "': Is a directory\n"},
	    {{"--addon", noAddOn}, 1, "glowbar-player: cannot load add-on '" + noAddOn + "': "},
	    {{"--addon", kBinDir + "/vis_NoEntry.so"},
	     1,
	     "glowbar-player: cannot load add-on '" + kBinDir +
	         "/vis_NoEntry.so': it has no NewPlugin function\n"},
	    {{"--bogus"},
	     2,
	     "glowbar-player: unknown option '--bogus'\nTry 'glowbar-player --help' for more "
	     "information.\n"},
	    {{"--duration", "soon"}, 2, "glowbar-player: --duration takes"},
	    {{"--emulate-lcd=99x9"}, 2, "glowbar-player: --emulate-lcd takes"},
	    {{"--emulate-lcd=41x2"},
	     2,
	     "glowbar-player: --emulate-lcd takes a size of 1-40 columns by 1-4 rows"},
	};
	for (const Case& test : cases) {
		std::vector<std::string> arguments = test.arguments;
		if (test.arguments[0] != "--addon")
			arguments.insert(arguments.end(), {"--addon", kRecorder});
		arguments.push_back("--mute");
		SCOPED_TRACE(arguments[0]);
		CPlayerProcess player(PlayerRun(arguments));
		EXPECT_EQ(player.Wait(30 * kSecond), test.exitCode);
		// Decoders of broken files may add notes of their own around the player's lines.
		const std::string errors = "\n" + player.Errors();
		EXPECT_NE(errors.find("\n" + test.message), std::string::npos) << errors;
	}

	// A module as wide as the add-on's widest bars does not exist: no emulated one is cut down.
	WriteSettings(76, 2, false);
	CPlayerProcess wide(PlayerRun({"--emulate-lcd", "--addon", kRecorder, "--mute"}));
	EXPECT_EQ(wide.Wait(30 * kSecond), 1);
	EXPECT_NE(wide.Errors().find("glowbar-player: the add-on's settings give a 76x2 LCD, but an "
	                             "emulated one has 1-40 columns by 1-4 rows"),
	          std::string::npos)
	    << wide.Errors();
	EXPECT_FALSE(std::filesystem::is_symlink(PortLink()));
}

TEST_F(PlayerEndToEndTest, AnEmulatedModuleOfAnotherSizeThanTheAddOnsIsSaidAtStart)
{
	struct Case
	{
		const char* lcd;
		std::string said; // empty: nothing about sizes
	};
	const std::vector<Case> cases = {
	    {"--emulate-lcd=20x2",
	     "glowbar-player: the add-on is set to 40x4; the emulated module is 20x2\n"},
	    {"--emulate-lcd=40x4", ""},
	    {"--emulate-lcd", ""},
	};
	WriteSettings(40, 4, false);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.lcd);
		CPlayerProcess player(PlayerRun({test.lcd, "--mute", "--duration", "0.3"}));
		ASSERT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
		const std::string errors = player.Errors();
		if (test.said.empty()) {
			EXPECT_EQ(errors.find("the add-on is set to"), std::string::npos) << errors;
		} else {
			EXPECT_EQ(errors.rfind(test.said, 0), 0u) << errors;
		}
	}
}

TEST_F(PlayerEndToEndTest, ADamagedMp3PlaysWithoutTheDecodersNotesOnTheTerminal)
{
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "damaged.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
	                            44100, {440.0}, 4.0, "Damaged", error))
	    << error;
	// Garbage over a stretch in the middle: the decoder loses the frames' headers there.
	{
		std::fstream file(fRoot / "damaged.mp3", std::ios::in | std::ios::out | std::ios::binary);
		file.seekp(0, std::ios::end);
		const std::streamoff size = file.tellp();
		ASSERT_GT(size, 10000);
		file.seekp(size / 3);
		for (int i = 0; i < 3000; i++)
			file.put(char(i * 37 + 11));
	}
	CPlayerProcess player(PlayerRun({fRoot / "damaged.mp3", "--mute", "--addon", kRecorder}));
	ASSERT_EQ(player.Wait(60 * kSecond), 0) << player.Errors();
	EXPECT_EQ(player.Errors().find("Note: "), std::string::npos) << player.Errors();
	// It played up to the damage at least.
	EXPECT_GT(Renders(), 30u);
}

TEST_F(PlayerEndToEndTest, HelpAndVersionGoToStandardOutput)
{
	CPlayerProcess help(PlayerRun({"--help"}));
	EXPECT_EQ(help.Wait(10 * kSecond), 0);
	EXPECT_EQ(help.Output().rfind("usage: glowbar-player", 0), 0u);
	CPlayerProcess version(PlayerRun({"--version"}));
	EXPECT_EQ(version.Wait(10 * kSecond), 0);
	EXPECT_EQ(version.Output().rfind("glowbar-player ", 0), 0u);
}

// A saved port that is not there (an adapter not plugged in) takes nothing from an emulated run:
// the add-on draws on the emulated module, and the saved port stays.
TEST_F(PlayerEndToEndTest, WithAnEmulatedLcdTheAddOnDrawsOnItWhateverPortItSaved)
{
	const std::string adapter = fRoot / "usb-adapter-not-plugged-in";
	for (const std::string& saved : {adapter, std::string("ttyUSB9")}) {
		SCOPED_TRACE(saved);
		CGlowbarSettings settings;
		settings.fSerialDevice = saved.c_str();
		ASSERT_EQ(settings.Write(), B_OK);
		struct stat before;
		ASSERT_EQ(stat(SettingsPath().c_str(), &before), 0);

		const std::string screen = fRoot / "screen.txt";
		CPlayerProcess player(
		    PlayerRun({"--mute", "--emulate-lcd", "--duration", "2", "--screen-out", screen}));
		ASSERT_EQ(player.Wait(30 * kSecond), 0) << player.Errors();
		const std::string errors = player.Errors();
		EXPECT_EQ(errors.find("SerialError"), std::string::npos) << errors;
		const std::string said =
		    "glowbar-player: the add-on draws on the emulated LCD in this run; "
		    "its saved port '" +
		    saved + "' is left as it is\n";
		EXPECT_EQ(errors, said);
		EXPECT_GT(lit_columns(bar_heights(lines_of(read_file(screen)))), 0) << read_file(screen);

		struct stat after;
		ASSERT_EQ(stat(SettingsPath().c_str(), &after), 0);
		EXPECT_EQ(after.st_ino, before.st_ino) << "the settings were saved anew";
		CGlowbarSettings kept;
		ASSERT_EQ(kept.Read(), B_OK);
		EXPECT_EQ(kept.fSerialDevice, BString(saved.c_str()));
	}
}

// glowbar-settings while the player runs: the emulated module takes the add-on's new size
// unless the command line gave it one, and the change stays when the player ends.
TEST_F(PlayerEndToEndTest, AChangeMadeWithTheToolWhileThePlayerRunsIsFollowedAndKept)
{
	struct Case
	{
		const char* lcd;
		size_t columns, rows; // of the emulated module at the end
	};
	for (const Case& test : {Case{"--emulate-lcd", 40, 4}, Case{"--emulate-lcd=20x2", 20, 2}}) {
		SCOPED_TRACE(test.lcd);
		WriteSettings(20, 2, false);
		const std::string screen = fRoot / "screen.txt";
		CPlayerProcess player(PlayerRun({"--mute", test.lcd, "--verbose", "--screen-out", screen}));
		ASSERT_TRUE(wait_for([&] { return player.Errors().find("playing") != std::string::npos; },
		                     20 * kSecond))
		    << player.Errors();

		CPlayerProcess tool({{kBinDir + "/glowbar-settings", "--size", "40x4", "--title", "on"},
		                     PlayerRun({}).environment});
		ASSERT_EQ(tool.Wait(20 * kSecond), 0) << tool.Errors();
		if (test.columns == 40) {
			EXPECT_TRUE(wait_for(
			    [&] {
				    return player.Errors().find("the emulated LCD is 40x4 now") !=
				           std::string::npos;
			    },
			    20 * kSecond))
			    << player.Errors();
		}
		player.Signal(SIGTERM);
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Errors();

		const std::vector<std::string> rows = lines_of(read_file(screen));
		ASSERT_EQ(rows.size(), test.rows) << read_file(screen);
		EXPECT_EQ(cells_of(rows[0]).size(), test.columns);

		CGlowbarSettings kept;
		ASSERT_EQ(kept.Read(), B_OK);
		EXPECT_EQ(kept.fDisplayWidth, 40);
		EXPECT_EQ(kept.fDisplayHeight, 4);
		EXPECT_TRUE(kept.fDisplaySongInfo);
	}
}

// A folder plays in the order of its files' names, a playlist in its own; b goes back, n on, and
// n on the last track ends the player with a line that says so.
TEST_F(PlayerEndToEndTest, FoldersAndPlaylistsPlayTheirFilesAndTheKeysMoveAmongThem)
{
	std::filesystem::create_directories(fRoot / "album");
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "album/02 two.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000,
	                            {440.0}, 30.0, "Two", error, "The Band"))
	    << error;
	ASSERT_TRUE(write_tone_file(fRoot / "album/01 one.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000,
	                            {880.0}, 30.0, "One", error))
	    << error;
	std::ofstream(fRoot / "album/cover.jpg") << "not sound";
	std::ofstream(fRoot / "list.m3u") << "#EXTM3U\nalbum/02 two.wav\nalbum/01 one.wav\n";

	struct Case
	{
		std::string argument;
		std::string keys;                // typed one after another, each once the track shows
		std::vector<std::string> played; // the titles, in the order they started
	};
	const std::vector<Case> cases = {
	    {fRoot / "album", "nbnn", {"One", "The Band - Two", "One", "The Band - Two"}},
	    {fRoot / "list.m3u", "nn", {"The Band - Two", "One"}},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.argument);
		CPlayerProcess player(
		    PlayerRun({"--mute", "--addon", kRecorder, "--verbose", test.argument}, true));
		size_t seen = 0;
		for (size_t i = 0; i < test.played.size(); i++) {
			const std::string said = "playing '" + test.played[i] + "'";
			ASSERT_TRUE(player.WaitForOutput(said, 20 * kSecond, seen)) << player.Output();
			seen = player.Output().find(said, seen) + said.size();
			player.Type(test.keys.substr(i, 1));
		}
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Output();
		CTerminalScreen screen(100, 30);
		screen.Feed(player.Output());
		EXPECT_TRUE(screen.Holds("ended, no next track  2/2  " + test.played.back()))
		    << player.Output();
		EXPECT_FALSE(screen.Holds("playing 2/2")) << player.Output();
	}
}
