// glowbar-settings, run as a program against temporary XDG folders.

#include "AddOnFixture.h"
#include "GlowbarSettings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

struct tool_run
{
	int exitCode = -1;
	std::string out, err;
};

std::string slurp(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

tool_run run_tool(const std::vector<std::string>& arguments)
{
	CTempFolder folder;
	const std::string outPath = folder.Path() + "/out", errPath = folder.Path() + "/err";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
	std::vector<char*> argv = {const_cast<char*>(GLOWBAR_SETTINGS_TOOL)};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	tool_run run;
	pid_t child;
	if (posix_spawn(&child, GLOWBAR_SETTINGS_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
		int status = 0;
		waitpid(child, &status, 0);
		run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	posix_spawn_file_actions_destroy(&actions);
	run.out = slurp(outPath);
	run.err = slurp(errPath);
	return run;
}

class SettingsToolTest : public testing::Test
{
protected:
	CTempXdg fXdg;
};

TEST_F(SettingsToolTest, PrintsTheSettingsWithoutWritingThem)
{
	const tool_run defaults = run_tool({});
	EXPECT_EQ(defaults.exitCode, 0) << defaults.err;
	EXPECT_EQ(defaults.out, "size: 20x2\nport: serial1\ntitle: off\n");
	EXPECT_FALSE(std::filesystem::exists(fXdg.SettingsFile()));

	write_settings(40, 4, "/dev/ttyUSB0", true);
	EXPECT_EQ(run_tool({}).out, "size: 40x4\nport: /dev/ttyUSB0\ntitle: on\n");
}

TEST_F(SettingsToolTest, ChangesAreWrittenToTheFileTheAddOnReads)
{
	const tool_run run = run_tool({"--size", "40x4", "--title", "on"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.out, "size: 40x4\nport: serial1\ntitle: on\n");

	EXPECT_EQ(run_tool({"--port", "serial2"}).exitCode, 0);
	expect_settings_file(40, 4, "serial2", true);

	EXPECT_EQ(run_tool({"--title", "off", "--size", "20x2"}).out,
	          "size: 20x2\nport: serial2\ntitle: off\n");
}

TEST_F(SettingsToolTest, BadValuesExitWithTwoAndLeaveTheFileUntouched)
{
	const std::vector<std::vector<std::string>> cases = {
	    {"--size", "0x2"},
	    {"--size", "77x2"},
	    {"--size", "40x0"},
	    {"--size", "40x5"},
	    {"--size", "40"},
	    {"--size", "x4"},
	    {"--size", "40x4x"},
	    {"--size", "-20x2"},
	    {"--size", "4 0x2"},
	    {"--title", "yes"},
	    {"--title", ""},
	    {"--port", ""},
	    {"--size"},
	    {"--title", "on", "--frobnicate"},
	    {"40x4"},
	};
	for (const bool withFile : {false, true}) {
		if (withFile)
			write_settings(40, 4, "serial2", true);
		const std::string before = slurp(fXdg.SettingsFile());
		for (const auto& arguments : cases) {
			std::string joined;
			for (const std::string& argument : arguments)
				joined += "'" + argument + "' ";
			SCOPED_TRACE(joined);
			const tool_run run = run_tool(arguments);
			EXPECT_EQ(run.exitCode, 2);
			EXPECT_NE(run.err.find("glowbar-settings: "), std::string::npos) << run.err;
			EXPECT_EQ(run.out, "");
			EXPECT_EQ(std::filesystem::exists(fXdg.SettingsFile()), withFile);
			EXPECT_EQ(slurp(fXdg.SettingsFile()), before);
		}
	}
}

TEST_F(SettingsToolTest, ListsThePublishedSerialPorts)
{
	CTestPort port("glowbar-test-lcd");
	const tool_run run = run_tool({"--list-ports"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_NE(run.out.find("glowbar-test-lcd\n"), std::string::npos) << run.out;
}

TEST_F(SettingsToolTest, HelpNamesEveryOption)
{
	const tool_run run = run_tool({"--help"});
	EXPECT_EQ(run.exitCode, 0);
	for (const char* option : {"--size", "--port", "--title", "--list-ports", "--help"})
		EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

} // namespace
