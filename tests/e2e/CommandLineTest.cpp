// SPDX-License-Identifier: GPL-2.0-or-later
// The command lines of glowbar-player, glowbar-settings and mtxorb-emu: one way to say a
// mistake, one way to say the version, and values that are never the next option.

#include <tests/harness/PlayerProcess.h>

#include <tests/harness/TemporaryFolder.h>

#include <version/GlowbarVersion.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kBinDir = GLOWBAR_BIN_DIR;
constexpr bigtime_t kSecond = 1000000;

class CommandLineTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(fRoot.Path().empty()); }

	CPlayerProcess::Setup Run(const std::string& program, std::vector<std::string> arguments)
	{
		arguments.insert(arguments.begin(), kBinDir + "/" + program);
		return {arguments, headless_environment(fRoot), false};
	}

	CTemporaryFolder fRoot{kXdgConfig | kXdgRuntime};
};

} // namespace

TEST_F(CommandLineTest, MistakesAreOneLineAndAPointerToHelpWithExitStatusTwo)
{
	struct Case
	{
		const char* program;
		std::vector<std::string> arguments;
		std::string mistake; // the first line, after "PROGRAM: "
	};
	const std::vector<Case> cases = {
	    {"glowbar-player", {"--bogus"}, "unknown option '--bogus'"},
	    // Played on the real port before: the value was the next option.
	    {"glowbar-player", {"--title", "--emulate-lcd"}, "option '--title' needs a value"},
	    {"glowbar-player", {"--duration", "-h"}, "option '--duration' needs a value"},
	    {"glowbar-player", {"--gain", "loud"}, "--gain takes a number of dB from -40 to 80"},
	    {"glowbar-player", {"--gain=81"}, "--gain takes a number of dB from -40 to 80"},
	    {"glowbar-player",
	     {"--emulate-lcd", "40x4"},
	     "--emulate-lcd takes its size after '=': write --emulate-lcd=40x4"},
	    {"glowbar-player",
	     {"--emulate-lcd=41x2"},
	     "--emulate-lcd takes a size of 1-40 columns by 1-4 rows, like 20x2"},
	    {"glowbar-settings", {"--frobnicate"}, "unknown option '--frobnicate'"},
	    {"glowbar-settings", {"--size", "--port", "serial1"}, "option '--size' needs a value"},
	    {"glowbar-settings", {"--port"}, "option '--port' needs a value"},
	    {"mtxorb-emu", {"--bogus"}, "unknown or incomplete option '--bogus'"},
	    {"mtxorb-emu", {"--capture", "--stats", "x"}, "option '--capture' needs a value"},
	    {"mtxorb-emu", {"stray"}, "unexpected argument 'stray'"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.program) + " " + test.arguments[0]);
		CPlayerProcess program(Run(test.program, test.arguments));
		ASSERT_TRUE(program.Started());
		EXPECT_EQ(program.Wait(20 * kSecond), 2);
		EXPECT_EQ(program.Errors(), std::string(test.program) + ": " + test.mistake + "\nTry '" +
		                                test.program + " --help' for more information.\n");
		EXPECT_EQ(program.Output(), "");
	}
}

TEST_F(CommandLineTest, EveryProgramSaysItsNameAndVersion)
{
	for (const char* name : {"glowbar-player", "glowbar-settings", "mtxorb-emu"}) {
		CPlayerProcess program(Run(name, {"--version"}));
		EXPECT_EQ(program.Wait(20 * kSecond), 0) << name;
		EXPECT_EQ(program.Output(), std::string(name) + " " GLOWBAR_VERSION "\n");
		EXPECT_EQ(program.Errors(), "");
	}
}

TEST_F(CommandLineTest, OutputFilesThatCannotBeWrittenStopTheRunBeforeItStarts)
{
	const std::string noFolder = fRoot / "no/such/folder/out";
	const std::string folder = fRoot.Path();
	struct Case
	{
		const char* program;
		std::vector<std::string> arguments;
		std::string path;
		const char* reason;
	};
	const std::vector<Case> cases = {
	    {"mtxorb-emu", {"--capture", noFolder}, noFolder, "No such file or directory"},
	    {"mtxorb-emu", {"--stats", folder}, folder, "Is a directory"},
	    {"mtxorb-emu", {"--screen", noFolder}, noFolder, "No such file or directory"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(std::string(test.program) + " " + test.arguments[0]);
		CPlayerProcess program(Run(test.program, test.arguments));
		EXPECT_EQ(program.Wait(20 * kSecond), 1);
		EXPECT_EQ(program.Errors(), std::string(test.program) + ": cannot write '" + test.path +
		                                "': " + test.reason + "\n");
	}
	// Nothing was left behind where a file could be made.
	EXPECT_FALSE(std::filesystem::exists(fRoot / "no"));
}
