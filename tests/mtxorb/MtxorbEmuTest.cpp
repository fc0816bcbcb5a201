// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/PlayerProcess.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TerminalScreen.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/mtxorb/ByteStream.h>
#include <tests/mtxorb/OpenPort.h>

#include <SerialPort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kProgram = std::string(GLOWBAR_BIN_DIR) + "/mtxorb-emu";

// The program run as a user runs it, its standard output and error collected apart.
CPlayerProcess::Setup program_run(std::vector<std::string> arguments)
{
	arguments.insert(arguments.begin(), kProgram);
	return {arguments, {}, false};
}

class MtxorbEmuTest : public testing::Test
{
protected:
	std::string File(const char* name) const { return fRuntime.Path() + "/" + name; }

	CTemporaryFolder fRuntime{kXdgRuntime};
};

TEST_F(MtxorbEmuTest, PublishesCapturesAndWritesItsFilesOnExit)
{
	CPlayerProcess program(
	    program_run({"--name", "serial1", "--size", "20x2", "--capture", File("capture"),
	                 "--capture-timed", File("timed"), "--screen", File("screen"), "--stats",
	                 File("stats.json"), "--png", File("module.png")}));
	ASSERT_TRUE(program.Started());
	std::string link = fRuntime.PortsFolder() + "/serial1";
	ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }));
	// It says where the port is, once it is there.
	EXPECT_TRUE(wait_for([&] { return program.Errors().find(link) != std::string::npos; }))
	    << program.Errors();

	// The add-on's start-up, a frame of bars (the last three taller than the screen), a
	// command cut by the next one and an unknown one.
	std::string stream = hex("FE 44 FE 52 FE 4B FE 54 FE 42 00 FE 58 FE 48 FE 76");
	for (int column = 1; column <= 20; column++)
		stream += hex("FE 3D") + byte(column) + byte(column - 1);
	stream += hex("FE 47 01 FE 48") + "Hi" + hex("FE 01");
	int port = open_port(link, B19200);
	ASSERT_GE(port, 0);
	ASSERT_EQ(write(port, stream.data(), stream.size()), ssize_t(stream.size()));
	ASSERT_TRUE(wait_for([&] { return read_file(File("capture")).size() == stream.size(); }));
	close(port);

	program.Signal(SIGUSR1);
	const std::string expected = "Hi       ①②③④⑤⑥⑦⓪⓪⓪⓪\n"
	                             " ①②③④⑤⑥⑦⓪⓪⓪⓪⓪⓪⓪⓪⓪⓪⓪⓪\n";
	ASSERT_TRUE(wait_for([&] { return read_file(File("screen")) == expected; }))
	    << read_file(File("screen"));
	EXPECT_FALSE(std::filesystem::exists(File("stats.json"))) << "stats are written on exit";

	program.Signal(SIGTERM);
	EXPECT_EQ(program.Wait(kGenerousTimeout), 0) << program.Errors();
	EXPECT_FALSE(std::filesystem::is_symlink(link));
	EXPECT_EQ(read_file(File("capture")), stream);
	EXPECT_EQ(read_file(File("screen")), expected);
	std::string stats = read_file(File("stats.json"));
	for (std::string field :
	     {"\"bytes\": " + std::to_string(stream.size()), std::string("\"commands\": 29"),
	      std::string("\"unknown\": 1"), std::string("\"out_of_range\": 3"),
	      std::string("\"cut\": 1"), std::string("\"flushed_bytes\": 0"),
	      std::string("\"frames\": 1"), std::string("\"screen_updates\": 1"),
	      std::string("\"seconds\": "), std::string("\"updates_per_second\": ")})
		EXPECT_NE(stats.find(field), std::string::npos) << field << " in " << stats;
	// The stream went out in one burst: one line, its times, then every byte in hexadecimal.
	const std::string timed = read_file(File("timed"));
	EXPECT_EQ(std::count(timed.begin(), timed.end(), '\n'), 1) << timed;
	EXPECT_EQ(timed.size(), timed.find(' ', timed.find(' ') + 1) + stream.size() * 3 + 1) << timed;
	std::string png = read_file(File("module.png"));
	EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(MtxorbEmuTest, DurationEndsItAndSizeShapesTheScreen)
{
	const auto start = std::chrono::steady_clock::now();
	CPlayerProcess program(program_run({"--size", "40x4", "--duration", "0.3", "--screen",
	                                    File("screen"), "--stats", File("stats.json")}));
	ASSERT_TRUE(program.Started());
	EXPECT_EQ(program.Wait(kGenerousTimeout), 0) << program.Errors();
	const auto elapsed = std::chrono::steady_clock::now() - start;
	EXPECT_GE(elapsed, std::chrono::milliseconds(300));
	EXPECT_LT(elapsed, std::chrono::seconds(10));
	std::string row(40, ' ');
	EXPECT_EQ(read_file(File("screen")), row + "\n" + row + "\n" + row + "\n" + row + "\n");
	EXPECT_NE(program.Errors().find("/dev/pts/"), std::string::npos);
	EXPECT_NE(read_file(File("stats.json")).find("\"seconds\": 0.000"), std::string::npos)
	    << "no byte left the line, so the span is empty: " << read_file(File("stats.json"));
}

TEST_F(MtxorbEmuTest, RefusesBadCommandLinesWithUsage)
{
	const std::vector<std::vector<std::string>> cases = {
	    {"--size", "41x2"},  {"--size", "20x5"}, {"--size", "0x2"},  {"--size", "20"},
	    {"--size", "20x2x"}, {"--baud", "0"},    {"--baud", "fast"}, {"--duration", "-1"},
	    {"--bogus"},         {"--name"},         {"stray"}};
	for (const auto& arguments : cases) {
		CPlayerProcess program(program_run(arguments));
		ASSERT_TRUE(program.Started());
		EXPECT_EQ(program.Wait(kGenerousTimeout), 2) << arguments[0];
		EXPECT_NE(program.Errors().find("\nTry 'mtxorb-emu --help' for more information.\n"),
		          std::string::npos)
		    << arguments[0];
		if (arguments[0] == "--size") {
			EXPECT_NE(program.Errors().find("--size takes COLSxROWS, 1-40 columns by 1-4 rows"),
			          std::string::npos)
			    << program.Errors();
		}
	}
	CPlayerProcess help(program_run({"--help"}));
	EXPECT_EQ(help.Wait(kGenerousTimeout), 0);
	EXPECT_NE(help.Output().find("--capture FILE"), std::string::npos);
}

// Its terminal closing ends it as the other signals do: the link goes with the module, before
// the pseudo-terminal's number is given to somebody else's terminal.
TEST_F(MtxorbEmuTest, HangUpInterruptAndTerminateEndItAndTakeItsLinkDown)
{
	const std::string link = fRuntime.PortsFolder() + "/lcd";
	for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
		SCOPED_TRACE(strsignal(signal));
		CPlayerProcess program(program_run({"--name", "lcd"}));
		ASSERT_TRUE(program.Started());
		ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }));
		program.Signal(signal);
		EXPECT_EQ(program.Wait(kGenerousTimeout), 0) << program.Errors();
		EXPECT_FALSE(std::filesystem::is_symlink(link));
	}
}

// A module killed outright leaves its link, whose pseudo-terminal may by now be somebody's
// shell: the link is never listed nor followed, and whoever looks at it removes it.
TEST_F(MtxorbEmuTest, TheLinkOfAKilledModuleIsNeitherListedNorFollowed)
{
	const std::string link = fRuntime.PortsFolder() + "/lcd";
	struct Case
	{
		const char* lookup;
		std::function<void()> look;
	};
	const Case cases[] = {
	    {"the device list",
	     [] {
		     BSerialPort port;
		     const int32 count = port.CountDevices();
		     char name[B_OS_NAME_LENGTH];
		     for (int32 i = 0; i < count; i++) {
			     ASSERT_EQ(port.GetDeviceName(i, name), B_OK);
			     EXPECT_STRNE(name, "lcd");
		     }
	     }},
	    {"opening by name",
	     [] {
		     BSerialPort port;
		     EXPECT_EQ(port.Open("lcd"), B_ENTRY_NOT_FOUND);
	     }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.lookup);
		CPlayerProcess program(program_run({"--name", "lcd"}));
		ASSERT_TRUE(program.Started());
		ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }));
		program.Signal(SIGKILL);
		EXPECT_EQ(program.Wait(kGenerousTimeout), 128 + SIGKILL);
		ASSERT_TRUE(std::filesystem::is_symlink(link));
		c.look();
		EXPECT_FALSE(std::filesystem::is_symlink(link));
	}
}

TEST_F(MtxorbEmuTest, AnUnsafePortsFolderIsNamedWithTheReason)
{
	const std::string folder = fRuntime.RuntimeDir() + "/glowbar";
	std::filesystem::create_directories(folder);
	ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
	CPlayerProcess program(program_run({"--name", "lcd"}));
	ASSERT_TRUE(program.Started());
	EXPECT_EQ(program.Wait(kGenerousTimeout), 1);
	EXPECT_NE(program.Errors().find("mtxorb-emu: cannot publish the port as 'lcd': directory " +
	                                folder + " has unsafe permissions (0777)\n"),
	          std::string::npos)
	    << program.Errors();
}

TEST_F(MtxorbEmuTest, ShowDrawsTheModuleInPlace)
{
	CPlayerProcess program(program_run({"--name", "lcd", "--size", "2x1", "--show"}));
	ASSERT_TRUE(program.Started());
	std::string link = fRuntime.PortsFolder() + "/lcd";
	ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }));
	int port = open_port(link, B19200);
	ASSERT_GE(port, 0);
	std::string bars = hex("FE 76 FE 3D 01 08");
	ASSERT_EQ(write(port, bars.data(), bars.size()), ssize_t(bars.size()));
	close(port);
	// A full cell in braille, drawn after a cursor-home.
	ASSERT_TRUE(wait_for([&] {
		std::string output = program.Output();
		size_t home = output.rfind("\033[H");
		return home != std::string::npos &&
		       output.find("\u28FF\u28FF\u2847", home) != std::string::npos;
	}));
	program.Signal(SIGINT);
	EXPECT_EQ(program.Wait(kGenerousTimeout), 0);
}

TEST_F(MtxorbEmuTest, ShowFitsTheTerminalsWidthAndFollowsItsResizing)
{
	CPlayerProcess::Setup setup;
	setup.arguments = {kProgram, "--name", "lcd", "--size", "20x2", "--show"};
	setup.terminal = true;
	setup.columns = 80;
	setup.rows = 24;
	CPlayerProcess program(setup);
	ASSERT_TRUE(program.Started());
	std::string link = fRuntime.PortsFolder() + "/lcd";
	ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }));
	int port = open_port(link, B19200);
	ASSERT_GE(port, 0);
	const std::string text = "Hello";
	ASSERT_EQ(write(port, text.data(), text.size()), ssize_t(text.size()));
	close(port);

	// The last whole picture drawn after the terminal was cleared for a new width, counting
	// from byte from of the output: the text between the last two cursor-homes after it.
	auto last_picture = [&](size_t from) {
		const std::string output = program.Output().substr(from);
		const size_t clear = output.find("\033[2J");
		const size_t last = output.rfind("\033[H");
		if (clear == std::string::npos || last == std::string::npos || last == 0)
			return std::string();
		const size_t previous = output.rfind("\033[H", last - 1);
		if (previous == std::string::npos || previous < clear)
			return std::string();
		return output.substr(previous, last - previous);
	};
	struct size_case
	{
		int32 columns;
		int32 lines;       // a line of glass, two braille lines or one line a row, glass
		std::string shown; // what of the text shows as letters
	};
	// 20 cells of 3 braille characters and a border fit in 62 columns, not in 61; one
	// character a cell fits anything, the cells past the width left out.
	const size_case cases[] = {
	    {80, 6, ""}, {62, 6, ""}, {61, 4, "Hello"}, {30, 4, "Hello"}, {4, 4, "Hell"}};
	size_t from = 0;
	for (const size_case& c : cases) {
		SCOPED_TRACE(c.columns);
		if (c.columns != setup.columns) {
			from = program.Output().size();
			program.ResizeTerminal(uint16(c.columns), 24);
		}
		std::string picture;
		ASSERT_TRUE(wait_for([&] {
			picture = last_picture(from);
			CTerminalScreen screen(c.columns, 24);
			screen.Feed(picture);
			return !picture.empty() && (c.shown.empty() || screen.Holds(c.shown));
		})) << program.Output().substr(from);
		CTerminalScreen screen(c.columns, 24);
		screen.Feed(picture);
		EXPECT_EQ(screen.Wraps(), 0) << picture;
		EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), c.lines) << picture;
		if (c.shown.empty()) {
			EXPECT_FALSE(screen.Holds("H")) << picture;
		}
	}
	program.Signal(SIGINT);
	EXPECT_EQ(program.Wait(10000000), 0);
}

} // namespace

TEST_F(MtxorbEmuTest, EveryOutputThatCannotBeWrittenIsReportedWithExitStatusOne)
{
	struct Case
	{
		std::string option;
		std::string path;
		std::string limit; // a file size limit for the run, as ulimit -f gives it
		std::string reason;
	};
	const std::string capture = File("capture");
	const std::vector<Case> cases = {
	    {"--capture-timed", "/dev/full", "", "No space left on device"},
	    {"--capture", "/dev/full", "", "No space left on device"},
	    {"--screen", "/dev/full", "", "No space left on device"},
	    {"--stats", "/dev/full", "", "No space left on device"},
	    {"--png", "/dev/full", "", "No space left on device"},
	    // Past the limit the system would end the program with SIGXFSZ.
	    {"--capture-timed", capture, "1", "File too large"},
	    {"--capture", capture, "1", "File too large"},
	};
	// More than a kilobyte of text, well past 1024 bytes in the timed capture's hex.
	std::string stream;
	for (int i = 0; i < 1500; i++)
		stream += char('A' + i % 26);
	for (const Case& test : cases) {
		SCOPED_TRACE(test.option + " " + test.path + " " + test.limit);
		std::filesystem::remove(capture);
		std::vector<std::string> arguments = {"--name",     "full", "--baud",    "115200",
		                                      "--duration", "1",    test.option, test.path};
		CPlayerProcess::Setup setup = program_run(arguments);
		if (!test.limit.empty())
			setup.arguments.insert(
			    setup.arguments.begin(),
			    {"/bin/sh", "-c", "ulimit -f " + test.limit + "; exec \"$@\"", "sh"});
		CPlayerProcess program(setup);
		const std::string link = fRuntime.PortsFolder() + "/full";
		ASSERT_TRUE(wait_for([&] { return std::filesystem::is_symlink(link); }))
		    << program.Errors();
		const int port = open_port(link, B115200);
		ASSERT_GE(port, 0);
		ASSERT_EQ(write(port, stream.data(), stream.size()), ssize_t(stream.size()));
		EXPECT_EQ(program.Wait(kGenerousTimeout), 1) << program.Errors();
		close(port);
		EXPECT_NE(program.Errors().find("mtxorb-emu: cannot write " + test.path + ": " +
		                                test.reason + "\n"),
		          std::string::npos)
		    << program.Errors();
	}
}

TEST_F(MtxorbEmuTest, AFifoWhoseReaderHasGoneDoesNotHoldTheExit)
{
	const std::string fifo = File("screen.fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// A reader at the start, as a pipeline has one, that is gone by the end.
	int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(reader, 0);
	CPlayerProcess program(program_run({"--screen", fifo, "--duration", "60"}));
	ASSERT_TRUE(wait_for([&] { return program.Errors().find("/dev/pts/") != std::string::npos; }))
	    << program.Errors();
	close(reader);
	program.Signal(SIGTERM);
	EXPECT_EQ(program.Wait(kGenerousTimeout), 1);
	EXPECT_NE(program.Errors().find("mtxorb-emu: cannot write " + fifo + ": Device not ready\n"),
	          std::string::npos)
	    << program.Errors();
}
