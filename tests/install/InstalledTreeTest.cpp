// SPDX-License-Identifier: GPL-2.0-or-later
// The tree that cmake --install lays out under a prefix of the test's own: what is in it, and
// that its programs, manual pages, menu entry and user service work from there.

#include <tests/install/InstalledPrograms.h>

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/SessionBus.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/harness/XvfbDisplay.h>

#include <mtxorb/ModuleEmulator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const fs::path kPrefix = GLOWBAR_INSTALLED_TREE;
const fs::path kLibraryFolder = kPrefix / GLOWBAR_INSTALL_LIBDIR;
const fs::path kHelpFolder = kPrefix / GLOWBAR_INSTALL_HELPDIR;
const fs::path kManFolder = kPrefix / "share/man/man1";
const fs::path kUnit = kPrefix / "lib/systemd/user/glowbar-follow.service";
const fs::path kBoxUnit = kPrefix / "lib/systemd/system/glowbar-mpd.service";
const char* const kPrograms[] = {"glowbar-player", "glowbar-settings", "mtxorb-emu"};

std::set<std::string> files_in(const fs::path& folder)
{
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.insert(entry.path().filename());
	return names;
}

// The long options a program's usage names, --help and --version among them.
std::set<std::string> long_options(const std::string& text)
{
	std::set<std::string> options;
	const std::regex option("--[a-z][a-z0-9-]*[a-z0-9]");
	for (auto match = std::sregex_iterator(text.begin(), text.end(), option);
	     match != std::sregex_iterator(); ++match)
		options.insert(match->str());
	return options;
}

// The values of a unit file's key, in order.
std::vector<std::string> unit_values(const std::string& unit, const std::string& key)
{
	std::vector<std::string> values;
	std::istringstream lines(unit);
	for (std::string line; std::getline(lines, line);)
		if (line.rfind(key + "=", 0) == 0)
			values.push_back(line.substr(key.size() + 1));
	return values;
}

std::vector<std::string> words_of(const std::string& text)
{
	std::istringstream words(text);
	std::vector<std::string> all;
	for (std::string word; words >> word;)
		all.push_back(word);
	return all;
}

std::string manual_page(const std::string& program)
{
	return run_program({"gzip", "-dc", kManFolder / (program + ".1.gz")}).output;
}

} // namespace

TEST(InstalledTreeTest, HoldsTheProgramsTheirLibrariesAndTheirDataAndNoTestOrBenchmark)
{
	EXPECT_EQ(files_in(kPrefix / "bin"),
	          std::set<std::string>({"glowbar-player", "glowbar-settings", "mtxorb-emu"}));
	EXPECT_EQ(files_in(kLibraryFolder),
	          std::set<std::string>({"libglowbar-platform.so", "vis_Glowbar.so"}));
	for (const char* program : kPrograms)
		EXPECT_EQ(fs::status(kPrefix / "bin" / program).permissions() & fs::perms::others_exec,
		          fs::perms::others_exec)
		    << program;

	// Every help page of the source tree.
	for (const auto& entry : fs::directory_iterator(GLOWBAR_SOURCE_DIR "/doc")) {
		const fs::path page = entry.path().filename();
		const bool helpPage = page.extension() == ".html" || page.extension() == ".css";
		EXPECT_TRUE(!helpPage || fs::is_regular_file(kHelpFolder / page)) << page;
	}

	for (const char* data :
	     {"share/applications/glowbar-player.desktop",
	      "share/icons/hicolor/scalable/apps/glowbar-player.svg",
	      "share/icons/hicolor/16x16/apps/glowbar-player.png",
	      "share/icons/hicolor/48x48/apps/glowbar-player.png",
	      "share/icons/hicolor/256x256/apps/glowbar-player.png", "share/doc/glowbar/README.md",
	      "share/doc/glowbar/copyright", "share/doc/glowbar/changelog.gz",
	      "lib/systemd/user/glowbar-follow.service", "lib/systemd/system/glowbar-mpd.service"})
		EXPECT_TRUE(fs::is_regular_file(kPrefix / data)) << data;
	for (const char* program : kPrograms)
		EXPECT_TRUE(fs::is_regular_file(kManFolder / (std::string(program) + ".1.gz"))) << program;

	// Nothing of the tests, benchmarks or fuzzers anywhere.
	for (const auto& entry : fs::recursive_directory_iterator(kPrefix)) {
		const std::string name = entry.path().filename();
		EXPECT_TRUE(name.find("test") == std::string::npos &&
		            name.find("bench") == std::string::npos &&
		            name.find("fuzz") == std::string::npos)
		    << entry.path();
	}
}

TEST(InstalledTreeTest, IconsAreSquarePicturesOfTheirFoldersSize)
{
	for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
		const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
		const fs::path icon =
		    kPrefix / "share/icons/hicolor" / dimensions / "apps/glowbar-player.png";
		const program_run described = run_program({"file", "--brief", icon});
		EXPECT_NE(described.output.find("PNG image data, " + std::to_string(size) + " x " +
		                                std::to_string(size)),
		          std::string::npos)
		    << icon << ": " << described.output;
	}
}

TEST(InstalledTreeTest, ProgramsRunFromTheTreeWithItsOwnLibraries)
{
	CInstalledPrograms(kPrefix / "bin", kLibraryFolder).ExpectWorkingPrograms();
}

TEST(InstalledTreeTest, ManualPagesAreCleanAndNameEveryOptionOfTheirProgramsHelp)
{
	const CInstalledPrograms programs(kPrefix / "bin", kLibraryFolder);
	for (const char* program : kPrograms) {
		const std::string page = manual_page(program);
		ASSERT_FALSE(page.empty()) << program;

		const program_run help = programs.Run(program, {"--help"});
		ASSERT_EQ(help.exit, 0) << program;
		// The page writes each option's hyphens as \-.
		const std::string text = std::regex_replace(page, std::regex(R"(\\-)"), "-");
		const std::set<std::string> documented = long_options(text);
		for (const std::string& option : long_options(help.output))
			EXPECT_TRUE(documented.count(option)) << program << "(1) does not name " << option;
		for (const char* section : {".SH SYNOPSIS", ".SH OPTIONS", ".SH EXIT STATUS",
		                            ".SH ENVIRONMENT", ".SH FILES", ".SH EXAMPLES"})
			EXPECT_NE(page.find(section), std::string::npos) << program << ": " << section;

		// As man shows it, and as a strict reader checks it: no warning at all.
		const CTemporaryFolder scratch;
		const fs::path source = scratch / (std::string(program) + ".1");
		std::ofstream(source) << page;
		const program_run groff = run_program({"groff", "-ww", "-z", "-man", source});
		EXPECT_EQ(groff.exit, 0) << program;
		EXPECT_EQ(groff.errors, "") << program;
		const program_run mandoc = run_program({"mandoc", "-T", "lint", source});
		EXPECT_EQ(mandoc.exit, 0) << program << ": " << mandoc.output << mandoc.errors;
		EXPECT_EQ(mandoc.output + mandoc.errors, "") << program;
	}
}

// What the README and the manual pages say of a program is what the program says and does.
TEST(InstalledTreeTest, ReadmeAndManualPagesAgreeWithThePrograms)
{
	const CInstalledPrograms programs(kPrefix / "bin", kLibraryFolder);

	// The add-on's default folder, as --help gives it.
	const std::string help = programs.Run("glowbar-player", {"--help"}).output;
	std::smatch folder;
	ASSERT_TRUE(std::regex_search(help, folder, std::regex(R"(else in (\S+) from the player)")))
	    << help;
	const std::string page =
	    std::regex_replace(manual_page("glowbar-player"), std::regex(R"(\\-)"), "-");
	EXPECT_NE(page.find(".RI ( " + folder[1].str() + "\nfrom the player's folder)"),
	          std::string::npos)
	    << "glowbar-player(1) names another add-on folder than --help's " << folder[1];

	// The README's settings example: the commands it shows, then the tool's own words.
	const std::string readme = read_file(kPrefix / "share/doc/glowbar/README.md");
	const std::string port = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
	const std::string set = "glowbar-settings --port " + port + " --size 40x4 --title on";
	ASSERT_NE(readme.find("       " + set + "\n"), std::string::npos) << readme;
	ASSERT_EQ(
	    programs.Run("glowbar-settings", {"--port", port, "--size", "40x4", "--title", "on"}).exit,
	    0);
	const program_run shown = programs.Run("glowbar-settings", {});
	ASSERT_EQ(shown.exit, 0);
	std::string example;
	std::istringstream lines(shown.output);
	for (std::string line; std::getline(lines, line);)
		example += "       " + line + "\n";
	EXPECT_NE(readme.find(set + "\n       glowbar-settings"), std::string::npos);
	EXPECT_NE(readme.find(example), std::string::npos)
	    << "the README does not show what glowbar-settings prints:\n"
	    << shown.output;
}

TEST(InstalledTreeTest, MenuEntryIsValidAndStartsThePlayerOnAnEmulatedLcd)
{
	const fs::path entry = kPrefix / "share/applications/glowbar-player.desktop";
	const program_run validated = run_program({"desktop-file-validate", entry});
	EXPECT_EQ(validated.exit, 0);
	EXPECT_EQ(validated.output + validated.errors, "");

	const std::string text = read_file(entry);
	EXPECT_NE(text.find("\nExec=glowbar-player --emulate-lcd %F\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nIcon=glowbar-player\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nCategories=AudioVideo;Audio;Player;\n"), std::string::npos) << text;
	for (const char* type : {"audio/x-wav", "audio/flac", "audio/x-vorbis+ogg", "audio/mpeg"})
		EXPECT_NE(text.find(type), std::string::npos) << type;
}

TEST(InstalledTreeTest, UserServiceRunsTheInstalledPlayerFollowingTheDesktop)
{
	const std::string unit = read_file(kUnit);
	const fs::path player = kPrefix / "bin/glowbar-player";
	EXPECT_NE(unit.find("\nExecStart=" + player.string() + " --follow-desktop\n"),
	          std::string::npos)
	    << unit;
	EXPECT_NE(unit.find("\nRestart=on-failure\n"), std::string::npos) << unit;
	EXPECT_NE(unit.find("\nAfter=pipewire-pulse.service pulseaudio.service\n"), std::string::npos)
	    << unit;

	// systemd's own reading of it, its manual page link included.
	const CInstalledPrograms programs(kPrefix / "bin", kLibraryFolder);
	const program_run verified =
	    run_program({"systemd-analyze", "--user", "verify", kUnit},
	                {{"XDG_RUNTIME_DIR", programs.Runtime()}, {"MANPATH", kPrefix / "share/man"}});
	EXPECT_EQ(verified.exit, 0) << verified.errors;
	EXPECT_EQ(verified.output + verified.errors, "");
}

TEST(InstalledTreeTest, BoxServiceRunsTheInstalledPlayerFollowingMpdAsTheNamedUser)
{
	const std::string unit = read_file(kBoxUnit);
	const fs::path player = kPrefix / "bin/glowbar-player";
	EXPECT_EQ(unit_values(unit, "ExecStart"),
	          std::vector<std::string>{player.string() + " --follow-mpd --fifo /tmp/mpd.fifo"})
	    << unit;
	EXPECT_EQ(unit_values(unit, "After"), std::vector<std::string>{"mpd.service sound.target"});
	EXPECT_EQ(unit_values(unit, "Restart"), std::vector<std::string>{"on-failure"});
	EXPECT_EQ(unit_values(unit, "User").size(), 1u) << unit;
	EXPECT_EQ(unit_values(unit, "WantedBy"), std::vector<std::string>{"multi-user.target"});

	const program_run verified = run_program({"systemd-analyze", "--system", "verify", kBoxUnit},
	                                         {{"MANPATH", kPrefix / "share/man"}});
	EXPECT_EQ(verified.exit, 0) << verified.errors;
	EXPECT_EQ(verified.output + verified.errors, "");
}

// What systemd would start, with the unit's environment and what a user manager has from the
// session: no terminal, but the sound server, the session bus and the display a desktop exports,
// where a service must open no window.
TEST(InstalledTreeTest, UserServicesCommandShowsTheDesktopsSoundOnTheModuleWithoutTerminalOrScreen)
{
	const std::string unit = read_file(kUnit);
	const std::vector<std::string> commands = unit_values(unit, "ExecStart");
	ASSERT_EQ(commands.size(), 1u) << unit;

	const std::string display = start_xvfb();
	ASSERT_FALSE(display.empty()) << "Xvfb did not start";
	// The module below publishes its port where the service looks for it.
	const CTemporaryFolder root{kXdgConfig | kXdgRuntime};
	CSoundServer server(root / "services");
	CSessionBus bus(root / "services");
	ASSERT_TRUE(server.Start()) << server.Log();
	ASSERT_TRUE(bus.Start());
	// The module on the port the add-on opens by default.
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.InitCheck(), B_OK);
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	CTonePlayer tone(server.Address(), CSoundServer::kDefaultSink, {400, 3000});
	ASSERT_TRUE(wait_for([&] { return tone.Playing(); }));

	std::map<std::string, std::string> environment = {{"XDG_CONFIG_HOME", root.ConfigHome()},
	                                                  {"XDG_RUNTIME_DIR", root.RuntimeDir()},
	                                                  {"PULSE_SERVER", server.Address()},
	                                                  {"DBUS_SESSION_BUS_ADDRESS", bus.Address()},
	                                                  {"DISPLAY", display},
	                                                  {"WAYLAND_DISPLAY", ""},
	                                                  {"GLOWBAR_DISPLAY", ""},
	                                                  {"LD_LIBRARY_PATH", ""}};
	for (const std::string& assignment : unit_values(unit, "Environment")) {
		const size_t equals = assignment.find('=');
		environment[assignment.substr(0, equals)] = assignment.substr(equals + 1);
	}
	CPlayerProcess service({words_of(commands[0]), environment, false});
	ASSERT_TRUE(service.Started());

	// Bars in the bottom row of the module: the custom characters 0-7.
	const auto litColumns = [&module] {
		const std::vector<std::string> rows = lines_of(module.RenderText());
		return lit_columns(bar_heights(rows, rows.size() - 1));
	};
	EXPECT_TRUE(wait_for([&] { return litColumns() > 0; }, 30000000)) << service.Errors();
	const std::vector<std::string> windows = x_window_titles(display);
	EXPECT_TRUE(windows.empty()) << windows.front();

	// systemd stops a service with SIGTERM; ending well there is no failure to restart for.
	service.Signal(SIGTERM);
	EXPECT_EQ(service.Wait(30000000), 0) << service.Errors();
	EXPECT_EQ(service.Errors().find("SerialError"), std::string::npos) << service.Errors();
}
