// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-settings, run as a program against temporary XDG folders.

#include <addon/settings-tool/PortList.h>
#include <addon/settings-tool/PortProblem.h>
#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ScreenText.h>
#include <settings/GlowbarSettings.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/LcddServer.h>
#include <tests/harness/PlayerProcess.h>
#include <tests/harness/StallingFile.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>

#include <DeviceFolderForTests.h>
#include <SerialPort.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

extern char** environ;

namespace {

struct tool_run
{
	int exitCode = -1;
	std::string out, err;
};

// Runs the tool to its end; with a user id, as that user (the test runs as root).
tool_run run_tool(const std::vector<std::string>& arguments, std::optional<uid_t> user = {})
{
	CTemporaryFolder folder;
	const std::string outPath = folder.Path() + "/out", errPath = folder.Path() + "/err";
	std::vector<char*> argv = {const_cast<char*>(GLOWBAR_SETTINGS_TOOL)};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	tool_run run;
	// Only async-signal-safe calls between fork and exec: the test has threads running.
	const pid_t child = fork();
	if (child == 0) {
		const int out = open(outPath.c_str(), O_WRONLY | O_CREAT, 0600);
		const int err = open(errPath.c_str(), O_WRONLY | O_CREAT, 0600);
		if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
			_exit(126);
		if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0))
			_exit(126);
		execve(GLOWBAR_SETTINGS_TOOL, argv.data(), environ);
		_exit(127);
	}
	if (child > 0) {
		int status = 0;
		waitpid(child, &status, 0);
		run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}
	run.out = read_file(outPath);
	run.err = read_file(errPath);
	return run;
}

class SettingsToolTest : public testing::Test
{
protected:
	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
};

TEST_F(SettingsToolTest, PrintsTheSettingsWithoutWritingThem)
{
	const tool_run defaults = run_tool({});
	EXPECT_EQ(defaults.exitCode, 0) << defaults.err;
	EXPECT_EQ(defaults.out, "size: 20x2\nport: serial1\ntitle: off\nspeed: 19200\n");
	EXPECT_FALSE(std::filesystem::exists(fXdg.SettingsFile()));

	write_settings(40, 4, "/dev/ttyUSB0", true);
	EXPECT_EQ(run_tool({}).out, "size: 40x4\nport: /dev/ttyUSB0\ntitle: on\nspeed: 19200\n");
}

TEST_F(SettingsToolTest, ChangesAreWrittenToTheFileTheAddOnReads)
{
	const tool_run run = run_tool({"--size", "40x4", "--title", "on"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.out, "size: 40x4\nport: serial1\ntitle: on\nspeed: 19200\n");

	EXPECT_EQ(run_tool({"--port", "serial2"}).exitCode, 0);
	expect_settings_file(40, 4, "serial2", true);

	EXPECT_EQ(run_tool({"--title", "off", "--size", "20x2"}).out,
	          "size: 20x2\nport: serial2\ntitle: off\nspeed: 19200\n");
}

TEST_F(SettingsToolTest, AFifoInPlaceOfTheFileIsReportedAtOnceAndLeftAlone)
{
	std::filesystem::create_directories(fXdg.ConfigHome() + "/Kv-Amp");
	CFifoFile fifo(fXdg.SettingsFile());
	ASSERT_TRUE(fifo.IsValid());
	tool_run run;
	EXPECT_TRUE(returns_in_time(
	    [&] {
		    run = run_tool({"--size", "40x4"});
	    },
	    [&] { fifo.Release(); }));
	EXPECT_EQ(run.exitCode, 1);
	EXPECT_EQ(run.err, "glowbar-settings: can't write '" + fXdg.SettingsFile() +
	                       "': Operation not allowed\n");
	EXPECT_EQ(run.out, "");
	EXPECT_EQ(std::filesystem::status(fXdg.SettingsFile()).type(),
	          std::filesystem::file_type::fifo);
}

TEST_F(SettingsToolTest, BadValuesExitWithTwoAndLeaveTheFileUntouched)
{
	const std::vector<std::vector<std::string>> cases = {
	    {"--size", "0x2"},
	    {"--size", "41x2"},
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
	    {"--speed", "12345"},
	    {"--speed", "fast"},
	    {"--speed", "230400"},
	    {"--set-module-speed", "14400"},
	    {"--manual", "current"},
	    {"--set-module-speed", "57600", "--manual", "old"},
	    {"--set-module-speed", "57600", "--size", "40x4"},
	    {"--port", ""},
	    {"--size"},
	    {"--title", "on", "--frobnicate"},
	    {"40x4"},
	};
	for (const bool withFile : {false, true}) {
		if (withFile)
			write_settings(40, 4, "serial2", true);
		const std::string before = read_file(fXdg.SettingsFile());
		for (const auto& arguments : cases) {
			std::string joined;
			for (const std::string& argument : arguments)
				joined += "'" + argument + "' ";
			SCOPED_TRACE(joined);
			const tool_run run = run_tool(arguments);
			EXPECT_EQ(run.exitCode, 2);
			EXPECT_NE(run.err.find("glowbar-settings: "), std::string::npos) << run.err;
			EXPECT_EQ(run.out, "");
			if (arguments.size() == 2 && arguments[0] == "--size") {
				EXPECT_NE(run.err.find("give COLSxROWS, 1-40 columns by 1-4 rows"),
				          std::string::npos)
				    << run.err;
			}
			EXPECT_EQ(std::filesystem::exists(fXdg.SettingsFile()), withFile);
			EXPECT_EQ(read_file(fXdg.SettingsFile()), before);
		}
	}
}

TEST_F(SettingsToolTest, ListsThePublishedSerialPortsWithWhatTheyLeadTo)
{
	CTestPort port("glowbar-test-lcd");
	const tool_run run = run_tool({"--list-ports"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_NE(run.out.find("glowbar-test-lcd: " + port.SlavePath() + ", may be opened\n"),
	          std::string::npos)
	    << run.out;
}

TEST_F(SettingsToolTest, ListPortsLeavesOutDeadLinksAndSaysWhyAnUnsafeFolderIsLeftOut)
{
	CTestPort live("live-lcd");
	{
		CTestPort dead("dead-lcd");
		ASSERT_TRUE(std::filesystem::is_symlink(fXdg.PortsFolder() + "/dead-lcd"));
	}
	// What a publisher that died leaves: the link, its lock free.
	CTestPort reused;
	std::filesystem::create_symlink(reused.SlavePath(), fXdg.PortsFolder() + "/dead-lcd");
	const tool_run run = run_tool({"--list-ports"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_NE(run.out.find("live-lcd: "), std::string::npos) << run.out;
	EXPECT_EQ(run.out.find("dead-lcd"), std::string::npos) << run.out;
	EXPECT_FALSE(std::filesystem::is_symlink(fXdg.PortsFolder() + "/dead-lcd"));

	ASSERT_EQ(chmod(fXdg.PortsFolder().c_str(), 0777), 0);
	const tool_run unsafe = run_tool({"--list-ports"});
	EXPECT_EQ(unsafe.exitCode, 0);
	EXPECT_EQ(unsafe.err, "glowbar-settings: published ports left out: directory " +
	                          fXdg.PortsFolder() + " has unsafe permissions (0777)\n");
	EXPECT_EQ(unsafe.out.find("live-lcd"), std::string::npos) << unsafe.out;
}

TEST_F(SettingsToolTest, PortNamesReachTheTerminalWithoutControlCharacters)
{
	// A name from the settings file and one a program published: OSC 0 would set the window's
	// title.
	write_settings(20, 2, "\033]0;saved\007", false);
	const tool_run printed = run_tool({});
	EXPECT_EQ(printed.out, "size: 20x2\nport: ?]0;saved?\ntitle: off\nspeed: 19200\n");

	CTestPort port("\033]0;published\007");
	const tool_run listed = run_tool({"--list-ports"});
	EXPECT_NE(listed.out.find("?]0;published?: "), std::string::npos) << listed.out;
	EXPECT_EQ(listed.out.find('\033'), std::string::npos) << listed.out;
	const tool_run probed = run_tool({"--probe", "\033]0;published\007"});
	EXPECT_EQ(probed.out.rfind("?]0;published?: ", 0), 0u) << probed.out;
	EXPECT_EQ(probed.out.find('\033'), std::string::npos) << probed.out;
}

TEST_F(SettingsToolTest, PortListNamesAccessAndTheStableNamesOfUsbAdapters)
{
	CTestPort published("lcd");
	CTestPort adapter("adapter"), locked("locked");
	CTemporaryFolder devices;
	std::filesystem::create_directories(devices.Path() + "/serial/by-id");
	std::filesystem::create_symlink(adapter.SlavePath(), devices.Path() + "/ttyUSB0");
	std::filesystem::create_symlink(locked.SlavePath(), devices.Path() + "/ttyACM0");
	const std::string stable = devices.Path() + "/serial/by-id/usb-FTDI_FT232R_A5-if00-port0";
	std::filesystem::create_symlink("../../ttyUSB0", stable);
	// Root may open anything; for others the device's mode keeps them out.
	const bool root = geteuid() == 0;
	if (!root) {
		ASSERT_EQ(chmod(locked.SlavePath().c_str(), 0), 0);
	}

	set_serial_device_folder_for_tests(devices.Path().c_str());
	char* text = nullptr;
	size_t size = 0;
	FILE* out = open_memstream(&text, &size);
	print_ports(out);
	fclose(out);
	set_serial_device_folder_for_tests(nullptr);
	const std::string listed(text, size);
	free(text);

	const std::string lockedAccess =
	    root ? "may be opened" : port_problem(locked.SlavePath().c_str(), B_PERMISSION_DENIED);
	EXPECT_EQ(listed, "adapter: " + adapter.SlavePath() + ", may be opened\n" +
	                      "lcd: " + published.SlavePath() + ", may be opened\n" +
	                      "locked: " + locked.SlavePath() + ", " + lockedAccess + "\n" +
	                      "ttyACM0: " + locked.SlavePath() + ", " + lockedAccess + "\n" +
	                      "ttyUSB0: " + adapter.SlavePath() + ", may be opened; stable name " +
	                      stable + "\n");
}

TEST_F(SettingsToolTest, PortNamesThatLeadNowhereAreSavedWithAWarningAndSerialZeroIsRefused)
{
	CTestPort port("lcd");
	const tool_run good = run_tool({"--port", "lcd"});
	EXPECT_EQ(good.exitCode, 0);
	EXPECT_EQ(good.err, "");

	const tool_run absent = run_tool({"--port", "/dev/ttyUSB77"});
	EXPECT_EQ(absent.exitCode, 0);
	EXPECT_EQ(absent.err, "glowbar-settings: warning: '/dev/ttyUSB77' does not lead to a terminal "
	                      "device now (/dev/ttyUSB77: No such file or directory)\n");
	EXPECT_NE(absent.out.find("port: /dev/ttyUSB77\n"), std::string::npos);

	const tool_run file = run_tool({"--port", fXdg.SettingsFile()});
	EXPECT_EQ(file.exitCode, 0);
	EXPECT_NE(file.err.find("not a terminal device)"), std::string::npos) << file.err;
	expect_settings_file(20, 2, fXdg.SettingsFile(), false);

	const tool_run zero = run_tool({"--port", "serial0"});
	EXPECT_EQ(zero.exitCode, 2);
	EXPECT_NE(zero.err.find("the first port is serial1"), std::string::npos) << zero.err;
	expect_settings_file(20, 2, fXdg.SettingsFile(), false);
}

TEST_F(SettingsToolTest, HelpNamesEveryOption)
{
	const tool_run run = run_tool({"--help"});
	EXPECT_EQ(run.exitCode, 0);
	for (const char* option : {"--size", "--port", "--title", "--list-ports", "--probe", "--test",
	                           "--help", "--version"})
		EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

TEST_F(SettingsToolTest, ProbeNamesTheModuleThatAnswersAndTheOneThatDoesNot)
{
	CModuleEmulator module(20, 2);
	ASSERT_EQ(module.Publish("lcd"), B_OK);
	CTestPort silent("silent");

	const tool_run both = run_tool({"--probe"});
	EXPECT_EQ(both.exitCode, 0) << both.err;
	EXPECT_NE(both.out.find("lcd: LK204-25 (module type 0x09), firmware 1.9, at 19200 bit/s\n"),
	          std::string::npos)
	    << both.out;
	EXPECT_NE(both.out.find("silent: no answer\n"), std::string::npos) << both.out;
	// The two questions at each speed and nothing else: no byte that could change what a
	// module shows.
	std::vector<uint8_t> questions;
	for (int speed = 0; speed < 5; speed++)
		questions.insert(questions.end(), {0xFE, 0x37, 0xFE, 0x36});
	EXPECT_EQ(silent.Bytes(), questions);
	EXPECT_EQ(module.Screen().LoadedSet(), CModuleScreen::GlyphSet::Custom);

	const tool_run none = run_tool({"--probe", "silent"});
	EXPECT_EQ(none.exitCode, 1);
	EXPECT_EQ(none.out, "silent: no answer\n");
}

TEST_F(SettingsToolTest, TheSpeedIsASettingOfItsOwn)
{
	const tool_run run = run_tool({"--speed", "57600"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.out, "size: 20x2\nport: serial1\ntitle: off\nspeed: 57600\n");
	CGlowbarSettings settings;
	ASSERT_EQ(settings.Read(), B_OK);
	EXPECT_EQ(settings.fSerialSpeed, 57600);
	EXPECT_NE(run_tool({"--list-ports"}).out.find("the add-on's port: serial1 at 57600 bit/s\n"),
	          std::string::npos);
	EXPECT_EQ(run_tool({"--size", "40x2"}).out,
	          "size: 40x2\nport: serial1\ntitle: off\nspeed: 57600\n");
}

// A module set to another speed than the add-on is found at its own, and the user told how to
// make them agree; the questions asked at the wrong speeds reached it as noise, so the probe
// clears its screen at the speed that answered.
TEST_F(SettingsToolTest, ProbeFindsTheModuleAtItsSpeedAndSaysHowToSetTheAddOnToIt)
{
	CModuleEmulator module(20, 2, 57600);
	ASSERT_EQ(module.Publish("lcd"), B_OK);
	{
		BSerialPort port;
		ASSERT_GT(port.Open("lcd"), 0);
		ASSERT_EQ(port.SetDataRate(B_57600_BPS), B_OK);
		ASSERT_EQ(port.Write("before", 6), 6);
		ASSERT_TRUE(wait_for([&] { return module.Screen().CodeAt(0, 0) == 'b'; }));
	}
	const tool_run run = run_tool({"--probe", "lcd"});
	EXPECT_EQ(run.exitCode, 0) << run.err;
	EXPECT_EQ(run.out, "lcd: LK204-25 (module type 0x09), firmware 1.9, at 57600 bit/s; the "
	                   "add-on is set to 19200: glowbar-settings --speed 57600\n");
	EXPECT_EQ(module.Screen().CodeAt(0, 0), CModuleScreen::kBlank) << render_text(module.Screen());

	write_settings(20, 2, "lcd", false);
	ASSERT_EQ(run_tool({"--speed", "57600"}).exitCode, 0);
	EXPECT_EQ(run_tool({"--probe", "lcd"}).out,
	          "lcd: LK204-25 (module type 0x09), firmware 1.9, at 57600 bit/s\n");
}

// The emulated module answers as an LK204-25, whose manuals of the two generations give FE 39
// different tables: the tool sends nothing until told which, then moves the module and the
// add-on together, and the bars come at the new speed.
TEST_F(SettingsToolTest, SetModuleSpeedMovesTheModuleAndTheAddOnTogether)
{
	CModuleEmulator module(20, 2, 19200, kDefaultModuleModel, {ModuleManual::Current, 0x19});
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	const tool_run refused = run_tool({"--set-module-speed", "57600"});
	EXPECT_EQ(refused.exitCode, 1);
	EXPECT_NE(refused.err.find("LK204-25 (module type 0x09), firmware 1.9: its manuals give FE "
	                           "39 two different speed tables"),
	          std::string::npos)
	    << refused.err;
	EXPECT_NE(refused.err.find("--manual legacy"), std::string::npos) << refused.err;
	EXPECT_EQ(module.ModuleSpeed(), 19200);
	EXPECT_FALSE(std::filesystem::exists(fXdg.SettingsFile()));

	const tool_run moved = run_tool({"--set-module-speed", "57600", "--manual", "current"});
	EXPECT_EQ(moved.exitCode, 0) << moved.err;
	EXPECT_EQ(moved.out, "serial1: the module runs at 57600 bit/s now (the current manual's "
	                     "table), and so does the add-on\n");
	EXPECT_EQ(module.ModuleSpeed(), 57600);
	CGlowbarSettings settings;
	ASSERT_EQ(settings.Read(), B_OK);
	EXPECT_EQ(settings.fSerialSpeed, 57600);
	expect_settings(settings, 20, 2, "serial1", false);

	const uint64 noiseBefore = module.Stats().speed_mismatch;
	CLoadedAddOn addOn;
	std::unique_ptr<VisualizationPlugin> plugin = addOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	CTestFrame frame(2, 255);
	EXPECT_TRUE(wait_for([&] {
		plugin->Render(&frame.info);
		return module.Stats().frames >= 5;
	}));
	plugin->Cleanup();
	plugin.reset();
	EXPECT_EQ(module.Stats().speed_mismatch, noiseBefore);
	EXPECT_EQ(module.Stats().cut, 0u);
}

// The wrong table moves the module elsewhere: the user is told, with the way back, and the
// setting stays with the speed it had.
TEST_F(SettingsToolTest, SetModuleSpeedWithTheWrongTableSaysHowToRecover)
{
	CModuleEmulator module(20, 2, 19200, kDefaultModuleModel, {ModuleManual::Legacy, 0x19});
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	const tool_run run = run_tool({"--set-module-speed", "57600", "--manual", "current"});
	EXPECT_EQ(run.exitCode, 1);
	// 16 is 57600 bit/s in the current manual's table, 115200 in the legacy one's.
	EXPECT_EQ(module.ModuleSpeed(), 115200);
	EXPECT_NE(run.err.find("answers at neither 57600 nor 19200 bit/s now; the add-on's setting "
	                       "stays 19200 bit/s"),
	          std::string::npos)
	    << run.err;
	EXPECT_NE(run.err.find("manual override jumper"), std::string::npos) << run.err;
	EXPECT_FALSE(std::filesystem::exists(fXdg.SettingsFile()));

	// The probe finds it where it went.
	EXPECT_NE(run_tool({"--probe", "serial1"}).out.find("at 115200 bit/s"), std::string::npos);
	const tool_run back = run_tool({"--speed", "115200"});
	ASSERT_EQ(back.exitCode, 0);
	const tool_run home = run_tool({"--set-module-speed", "19200", "--manual", "legacy"});
	EXPECT_EQ(home.exitCode, 0) << home.err;
	EXPECT_EQ(module.ModuleSpeed(), 19200);
}

TEST_F(SettingsToolTest, ProbeAndTestSayWhyAPortCannotBeUsed)
{
	CTestPort port("serial1");
	{
		BSerialPort holder;
		ASSERT_GT(holder.Open("serial1"), 0);
		const tool_run probe = run_tool({"--probe", "serial1"});
		EXPECT_EQ(probe.exitCode, 1);
		EXPECT_EQ(probe.out, "serial1: busy\n");
		const tool_run test = run_tool({"--test"});
		EXPECT_EQ(test.exitCode, 1);
		EXPECT_EQ(test.err, "glowbar-settings: can't open serial device 'serial1': busy\n");
	}
	EXPECT_EQ(run_tool({"--probe", "/nonexistent/tty"}).out,
	          "/nonexistent/tty: No such file or directory\n");

	// A device of a group this user is not in: a group for serial devices is worth joining; any
	// other (tty, the pseudo-terminal's own, can write to every user's terminal) is not, and the
	// user is told whose device it is. Root may open anything, so the tool then runs as nobody.
	const bool root = geteuid() == 0;
	std::optional<uid_t> nobody;
	if (root)
		nobody = 65534;
	struct stat device;
	ASSERT_EQ(stat(port.SlavePath().c_str(), &device), 0);
	const struct group* ownGroup = getgrgid(device.st_gid);
	const struct passwd* owner = getpwuid(device.st_uid);
	ASSERT_NE(ownGroup, nullptr);
	ASSERT_NE(owner, nullptr);
	struct Case
	{
		gid_t group;
		mode_t mode;
		std::string hint;
	};
	std::vector<Case> cases = {
	    {device.st_gid, mode_t(root ? 0620 : 0),
	     "permission denied (" + port.SlavePath() + " belongs to user " + owner->pw_name +
	         " and group " + ownGroup->gr_name + ")"},
	};
	// Only root can give the device to the serial group.
	if (const struct group* dialout = getgrnam("dialout"); root && dialout != nullptr)
		cases.push_back(
		    {dialout->gr_gid, 0660, "permission denied (add yourself to the group dialout)"});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.hint);
		if (root) {
			ASSERT_EQ(chown(port.SlavePath().c_str(), 0, c.group), 0);
		}
		ASSERT_EQ(chmod(port.SlavePath().c_str(), c.mode), 0);
		const tool_run denied = run_tool({"--probe", port.SlavePath()}, nobody);
		EXPECT_EQ(denied.exitCode, 1) << denied.err;
		EXPECT_EQ(denied.out, port.SlavePath() + ": " + c.hint + "\n");
		const tool_run test = run_tool({"--test", port.SlavePath()}, nobody);
		EXPECT_EQ(test.exitCode, 1);
		EXPECT_EQ(test.err, "glowbar-settings: can't open serial device '" + port.SlavePath() +
		                        "': " + c.hint + "\n");
	}
}

TEST_F(SettingsToolTest, TestScreenShowsSizePortAndARampThenClears)
{
	for (const auto& [moduleColumns, moduleRows] : {std::pair{40, 4}, std::pair{20, 1}}) {
		// Named again: clang before 16 cannot capture a structured binding in a lambda.
		const int columns = moduleColumns, rows = moduleRows;
		const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
		SCOPED_TRACE(size);
		CModuleEmulator module(columns, rows);
		ASSERT_EQ(module.Publish("serial1"), B_OK);
		write_settings(columns, rows, "serial1", false);
		tool_run run;
		std::thread tool([&] { run = run_tool({"--test"}); });
		const auto shows_the_text = [&](const CModuleScreen& screen) {
			const std::string text = size + " serial1";
			for (size_t i = 0; i < text.size(); i++) {
				if (screen.CodeAt(int(i), 0) != uint8(text[i]))
					return false;
			}
			return true;
		};
		// The ramp: empty-looking at the left, full at the right, rising in between; below the
		// text, or in the only row.
		const int rampTop = rows > 1 ? 1 : 0;
		const auto shows_the_ramp = [&](const CModuleScreen& screen) {
			int previous = -1;
			for (int column = 0; column < columns; column++) {
				int lit = 0;
				for (int row = rampTop; row < rows; row++)
					for (uint8 dots : screen.DotsAt(column, row))
						lit += __builtin_popcount(dots);
				if (lit < previous)
					return false;
				previous = lit;
			}
			return previous == (rows - rampTop) * 8 * 5;
		};
		// Text and ramp together where there are rows for both, else the text and then the ramp.
		const bool together = rows > 1;
		const bool textShown = wait_for([&] {
			const CModuleScreen screen = module.Screen();
			return shows_the_text(screen) && (!together || shows_the_ramp(screen));
		});
		const bool rampShown = wait_for([&] { return shows_the_ramp(module.Screen()); });
		tool.join();
		EXPECT_TRUE(textShown) << render_text(module.Screen());
		EXPECT_TRUE(rampShown) << render_text(module.Screen());
		EXPECT_EQ(run.exitCode, 0) << run.err;
		const CModuleScreen after = module.Screen();
		for (int row = 0; row < rows; row++)
			for (int column = 0; column < columns; column++)
				EXPECT_EQ(after.CodeAt(column, row), CModuleScreen::kBlank) << render_text(after);
		EXPECT_EQ(module.Stats().unknown, 0u);
	}
}

TEST_F(SettingsToolTest, LcddNamesAreCheckedSavedProbedAndTested)
{
	if (lcdd_driver_folder().empty())
		GTEST_SKIP() << "LCDd (Debian package lcdproc, ./glowbar deps) is not installed";
	for (const char* bad : {"lcdproc://", "lcdproc://[::1", "lcdproc://::1", "lcdproc://host:0",
	                        "lcdproc://host:65536", "lcdproc://a b", "lcdproc://a/b"}) {
		const tool_run run = run_tool({"--port", bad});
		EXPECT_EQ(run.exitCode, 2) << bad;
		EXPECT_NE(run.err.find("bad LCDd address"), std::string::npos) << bad << ": " << run.err;
	}
	EXPECT_FALSE(std::filesystem::exists(fXdg.SettingsFile()));

	CTemporaryFolder folder;
	CLcddServer server(folder.Path(), "text", "Size=16x2\n");
	ASSERT_TRUE(server.Start()) << server.Log();
	const std::string name = server.PortName();
	const tool_run saved = run_tool({"--port", name});
	EXPECT_EQ(saved.exitCode, 0);
	EXPECT_EQ(saved.err, "");
	expect_settings_file(20, 2, name, false);
	const std::string nobody = "lcdproc://127.0.0.1:" + std::to_string(free_local_port());
	const tool_run absent = run_tool({"--port", nobody});
	EXPECT_EQ(absent.exitCode, 0);
	EXPECT_EQ(absent.err, "glowbar-settings: warning: no LCDd answers at '" + nobody +
	                          "' now (Connection refused)\n");

	const tool_run probe = run_tool({"--probe", name});
	EXPECT_EQ(probe.exitCode, 0) << probe.err;
	EXPECT_EQ(probe.out.rfind(name + ": LCDd 0.", 0), 0u) << probe.out;
	EXPECT_NE(probe.out.find("16x2 characters, cells 5x8\n"), std::string::npos) << probe.out;
	const tool_run unanswered = run_tool({"--probe", nobody});
	EXPECT_EQ(unanswered.exitCode, 1);
	EXPECT_EQ(unanswered.out, nobody + ": Connection refused\n");

	// The test screen in LCDd's size, not the settings': the text on top, a bar in every
	// column (the text driver draws a cell from the first pixel row on), then LCDd's own screen.
	tool_run test;
	std::thread tool([&] { test = run_tool({"--test", name}); });
	const bool shown = wait_for([&] {
		const std::vector<std::string> frame = server.TextFrame(16, 2);
		return !frame.empty() && frame[0].rfind("16x2 lcdproc:/", 0) == 0 &&
		       frame[1] == std::string(16, '|');
	});
	tool.join();
	EXPECT_TRUE(shown) << server.Log().substr(0, 3000);
	EXPECT_EQ(test.exitCode, 0) << test.err;
	EXPECT_TRUE(wait_for([&] {
		const std::vector<std::string> frame = server.TextFrame(16, 2);
		return !frame.empty() && frame[0].find("LCDproc") != std::string::npos;
	})) << server.Log().substr(0, 3000);
}

// LCDd on this machine's own port, 13666, in a network of the test's own, where no other
// LCDd can be: --list-ports and --probe name it.
TEST_F(SettingsToolTest, LcddOnThisMachineIsListedAndProbed)
{
	if (lcdd_driver_folder().empty() || access("/usr/bin/unshare", X_OK) != 0 ||
	    access("/usr/sbin/ip", X_OK) != 0)
		GTEST_SKIP() << "LCDd, unshare or ip is not installed";
	if (system("/usr/bin/unshare --net /bin/true") != 0)
		GTEST_SKIP() << "no network namespace can be made here";
	CTemporaryFolder folder;
	const std::string configuration = write_configuration(
	    folder.Path() + "/LCDd.conf",
	    "[server]\nDriverPath=" + lcdd_driver_folder() +
	        "\nDriver=text\nBind=127.0.0.1\nPort=13666\nReportToSyslog=no\nForeground=yes\n"
	        "[text]\nSize=20x4\n");
	// LCDd and the tool share the namespace's loopback; LCDd ends with the shell.
	const std::string script =
	    "ip link set lo up || exit 3\n/usr/sbin/LCDd -f -c '" + configuration +
	    "' >/dev/null 2>&1 &\nlcdd=$!\n"
	    "for i in $(seq 100); do '" GLOWBAR_SETTINGS_TOOL "' --probe lcdproc >/dev/null && break; "
	    "sleep 0.1; done\n"
	    "'" GLOWBAR_SETTINGS_TOOL "' --list-ports\necho ---\n'" GLOWBAR_SETTINGS_TOOL
	    "' --probe\nstatus=$?\nkill $lcdd\nwait $lcdd\nexit $status\n";
	const std::string scriptPath = folder.Path() + "/run.sh";
	std::ofstream(scriptPath) << script;
	const std::string outPath = folder.Path() + "/out";
	const int status = system(
	    ("/usr/bin/unshare --net /bin/sh '" + scriptPath + "' >'" + outPath + "' 2>&1").c_str());
	const std::string out = read_file(outPath);
	ASSERT_TRUE(WIFEXITED(status)) << out;
	EXPECT_EQ(WEXITSTATUS(status), 0) << out;
	const size_t split = out.find("---\n");
	ASSERT_NE(split, std::string::npos) << out;
	const std::string listed = out.substr(0, split), probed = out.substr(split);
	EXPECT_NE(listed.find("lcdproc: LCDd on this machine (localhost:13666), LCDd 0."),
	          std::string::npos)
	    << listed;
	EXPECT_NE(listed.find("20x4 characters"), std::string::npos) << listed;
	EXPECT_NE(probed.find("\nlcdproc: LCDd 0."), std::string::npos) << probed;
}

} // namespace

namespace {

// The temporary files that saves beside the settings file left behind.
std::vector<std::string> leftover_temporaries(const std::string& settingsFile)
{
	const std::filesystem::path file(settingsFile);
	std::vector<std::string> left;
	for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
		if (entry.path().filename().string().rfind("." + file.filename().string() + ".new-", 0) ==
		    0)
			left.push_back(entry.path().filename());
	return left;
}

CPlayerProcess::Setup tool_in_shell(const std::string& shellFirst,
                                    std::vector<std::string> arguments)
{
	arguments.insert(arguments.begin(),
	                 {"/bin/sh", "-c", shellFirst + "exec \"$@\"", "sh", GLOWBAR_SETTINGS_TOOL});
	return {arguments, {}, false};
}

} // namespace

TEST_F(SettingsToolTest, ASaveThatCannotBeWrittenIsAnErrorAndLeavesNoTemporaryFile)
{
#ifdef __SANITIZE_THREAD__
	GTEST_SKIP() << "under the thread sanitizer a 512 KB file is written as the program starts, "
	                "which no file size limit small enough lets through";
#endif
	write_settings(20, 2, "serial1", false);
	const std::string before = read_file(fXdg.SettingsFile());
	// Past the file size limit the system would end the tool with SIGXFSZ.
	CPlayerProcess tool(tool_in_shell("ulimit -f 0; ", {"--size", "40x4"}));
	EXPECT_EQ(tool.Wait(kGenerousTimeout), 1);
	EXPECT_EQ(tool.Errors(),
	          "glowbar-settings: can't write '" + fXdg.SettingsFile() + "': File too large\n");
	EXPECT_EQ(read_file(fXdg.SettingsFile()), before);
	EXPECT_EQ(leftover_temporaries(fXdg.SettingsFile()), std::vector<std::string>());
}

TEST_F(SettingsToolTest, ASignalDuringASaveLeavesNoTemporaryFile)
{
	write_settings(20, 2, "serial1", false);
	// Signals at every moment of the tool's short life (about 15 ms): some come while it saves.
	for (int run = 0; run < 300; run++) {
		CPlayerProcess tool(
		    {{GLOWBAR_SETTINGS_TOOL, "--size", run % 2 == 0 ? "40x4" : "20x2"}, {}, false});
		snooze(bigtime_t(run % 60) * 300);
		tool.Signal(SIGTERM);
		ASSERT_TRUE(tool.Wait(kGenerousTimeout));
	}
	EXPECT_EQ(leftover_temporaries(fXdg.SettingsFile()), std::vector<std::string>());
	CGlowbarSettings settings;
	EXPECT_EQ(settings.Read(), B_OK);
}
