// SPDX-License-Identifier: GPL-2.0-or-later
// How glowbar-player ends, as users end it: a signal in every state it can be in (starting with
// the add-on's device alert up, playing, paused, with the add-on's preferences window or About
// box open), and the other ways out (q, the last track over) with the add-on's windows open.
// The real player and add-on, on a real X server (Xvfb) where windows are involved.

#include <tests/harness/PlayerProcess.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TerminalScreen.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/ToneFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/harness/XvfbDisplay.h>

#include <settings/GlowbarSettings.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
constexpr bigtime_t kSecond = 1000000;

std::string sDisplay; // this process's own X server

// The line of the terminal's screen that holds text, as the user reads it after the player
// ended; empty when none does.
std::string line_with(const std::string& output, const std::string& text)
{
	CTerminalScreen screen(100, 30);
	screen.Feed(output);
	return screen.LineWith(text);
}

class PlayerEndingTest : public testing::Test
{
protected:
	static void SetUpTestSuite() { sDisplay = start_xvfb(); }

	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	// The player on a terminal; display is "sdl" for windows on the test's X server, or
	// "offscreen" or "none".
	CPlayerProcess::Setup PlayerRun(std::vector<std::string> arguments, const std::string& display)
	{
		const bool windows = display == "sdl";
		arguments.insert(arguments.begin(), kBinDir + "/glowbar-player");
		arguments.push_back("--mute");
		CPlayerProcess::Setup setup{arguments, headless_environment(fRoot), true};
		setup.environment["GLOWBAR_RECORDER_LOG"] = fRoot / "calls";
		setup.environment["GLOWBAR_DISPLAY"] = display;
		setup.environment["DISPLAY"] = windows ? sDisplay : "";
		setup.environment["SDL_AUDIODRIVER"] = "dummy";
		return setup;
	}

	void WriteSettings(const char* device)
	{
		CGlowbarSettings settings;
		settings.fDisplayWidth = 20;
		settings.fDisplayHeight = 2;
		settings.fSerialDevice = device;
		ASSERT_EQ(settings.Write(), B_OK);
	}

	// The test process writes the settings the player reads.
	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

} // namespace

TEST_F(PlayerEndingTest, ASignalEndsThePlayerInEveryStateAndTheAddOnWritesItsSettings)
{
	struct Case
	{
		const char* state;
		int signal;
		const char* display;
		const char* device; // in the add-on's settings
		std::string keys;   // typed once the player plays
		const char* shown;  // the terminal's text or the add-on's window that shows the state
		const char* closed; // the add-on's window the player says it closed, or NULL
	};
	// Off screen nobody can click the device alert, which the add-on shows in its Init; the
	// player's closer keeps closing windows from the signal on, so it goes also when it opens
	// only after the signal came.
	const std::vector<Case> cases = {
	    {"playing", SIGINT, "none", "serial1", "", "playing", NULL},
	    {"playing", SIGTERM, "none", "serial1", "", "playing", NULL},
	    {"playing", SIGHUP, "none", "serial1", "", "playing", NULL},
	    {"paused", SIGTERM, "none", "serial1", " ", "paused", NULL},
	    {"device alert at start-up", SIGINT, "offscreen", "nosuchport", "", "loaded add-on",
	     "SerialError"},
	    {"device alert at start-up", SIGHUP, "offscreen", "nosuchport", "", "loaded add-on",
	     "SerialError"},
	    {"preferences window", SIGTERM, "sdl", "serial1", "p", "LCD Settings", "LCD Settings"},
	    {"About box", SIGINT, "sdl", "serial1", "a", "GlowbarPlugin_About", "GlowbarPlugin_About"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.state) + ", signal " + std::to_string(test.signal));
		const bool windows = std::string(test.display) == "sdl";
		if (windows && !xvfb_installed())
			GTEST_SKIP() << "Xvfb and xdotool are not installed (./glowbar deps installs them)";
		if (windows) {
			ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
		}
		WriteSettings(test.device);
		// The emulated module stands in for any port: the device alert needs a real one.
		const bool emulated = std::string(test.device) == "serial1";
		CPlayerProcess player(PlayerRun(emulated
		                                    ? std::vector<std::string>{"--emulate-lcd", "--verbose"}
		                                    : std::vector<std::string>{"--verbose"},
		                                test.display));
		if (!test.keys.empty()) {
			ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond)) << player.Output();
			player.Type(test.keys);
		}
		BRect frame;
		if (windows) {
			ASSERT_TRUE(wait_for_x_window(sDisplay, test.shown, &frame))
			    << player.Output()
			    << "\nshown: " << testing::PrintToString(x_window_titles(sDisplay));
		} else {
			ASSERT_TRUE(player.WaitForOutput(test.shown, 20 * kSecond)) << player.Output();
		}

		// The add-on saves only what changed; a file gone since it read it is saved whole.
		ASSERT_TRUE(std::filesystem::remove(fRoot.SettingsFile()));

		const bigtime_t signalled = system_time();
		player.Signal(test.signal);
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Output();
		const bigtime_t took = system_time() - signalled;
		RecordProperty(std::string(test.state) + " " + std::to_string(test.signal),
		               std::to_string(took / 1000) + " ms");
		EXPECT_LT(took, 5 * kSecond);

		// Deleting the add-on wrote its settings anew.
		CGlowbarSettings saved;
		EXPECT_EQ(saved.Read(), B_OK);
		EXPECT_EQ(saved.fSerialDevice, BString(test.device));
		// With no window of the add-on's open, the player says it closed none.
		const std::string closed =
		    test.closed == NULL
		        ? ""
		        : "glowbar-player: closed the add-on's window \"" + std::string(test.closed) + "\"";
		EXPECT_EQ(line_with(player.Output(), "glowbar-player: closed"), closed) << player.Output();
	}
}

TEST_F(PlayerEndingTest, QuittingOrTheLastTrackClosesTheAddOnsWindowsAndSaysSo)
{
	if (!xvfb_installed())
		GTEST_SKIP() << "Xvfb and xdotool are not installed (./glowbar deps installs them)";
	ASSERT_FALSE(sDisplay.empty()) << "Xvfb did not start";
	std::string error;
	ASSERT_TRUE(write_tone_file(fRoot / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, {440.0},
	                            60.0, "", error))
	    << error;
	struct Case
	{
		const char* end;
		std::vector<std::string> arguments;
		std::string keys; // typed once the add-on's windows are up
	};
	const std::vector<Case> cases = {
	    {"q", {"--emulate-lcd"}, "q"},
	    // Skipping the only track ends the list as its end would.
	    {"the last track", {"--emulate-lcd", fRoot / "tone.wav"}, "n"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.end);
		WriteSettings("serial1");
		CPlayerProcess player(PlayerRun(test.arguments, "sdl"));
		ASSERT_TRUE(player.WaitForOutput("playing", 20 * kSecond)) << player.Output();
		BRect frame;
		player.Type("p");
		ASSERT_TRUE(wait_for_x_window(sDisplay, "LCD Settings", &frame)) << player.Output();
		player.Type("a");
		ASSERT_TRUE(wait_for_x_window(sDisplay, "GlowbarPlugin_About", &frame)) << player.Output();
		player.Type(test.keys);
		ASSERT_EQ(player.Wait(20 * kSecond), 0) << player.Output();
		const std::string output = player.Output();
		EXPECT_EQ(line_with(output, "glowbar-player: closed"),
		          "glowbar-player: closed the add-on's windows \"LCD Settings\", "
		          "\"GlowbarPlugin_About\"")
		    << output;
	}
}
