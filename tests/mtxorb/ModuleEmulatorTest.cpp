// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TextFile.h>
#include <tests/harness/WaitFor.h>
#include <tests/mtxorb/ByteStream.h>
#include <tests/mtxorb/OpenPort.h>

#include <SerialPort.h>
#include <mtxorb/ModuleEmulator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

using std::chrono::steady_clock;

class ModuleEmulatorTest : public testing::Test
{
protected:
	// As the module would make it: the user's alone.
	void MakePortsFolder()
	{
		std::filesystem::create_directories(fRuntime.PortsFolder());
		std::filesystem::permissions(fRuntime.RuntimeDir() + "/glowbar",
		                             std::filesystem::perms::owner_all);
		std::filesystem::permissions(fRuntime.PortsFolder(), std::filesystem::perms::owner_all);
	}

	CTemporaryFolder fRuntime{kXdgRuntime};
};

bool write_all(int fd, const std::string& bytes)
{
	return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

struct rate_case
{
	speed_t speed;
	tcflag_t framing;
	double bitsPerCharacter;
	double bitsPerSecond;
};

TEST_F(ModuleEmulatorTest, LineCarriesBytesAtThePortsRate)
{
	// 19200 baud 8N1 is 1920 characters a second; the line follows what the writer sets. (A
	// Linux pseudo-terminal keeps the stop bits but always reads 8 bits without parity.) The
	// module runs at the writer's speed, so that it takes every byte.
	const rate_case cases[] = {
	    {B19200, CS8, 10, 19200}, {B9600, CS8, 10, 9600}, {B19200, CS8 | CSTOPB, 11, 19200}};
	for (const rate_case& c : cases) {
		CModuleEmulator module(20, 2, int32(c.bitsPerSecond));
		ASSERT_EQ(module.InitCheck(), B_OK);
		int port = open_port(module.SlavePath(), c.speed, c.framing);
		ASSERT_GE(port, 0);
		const size_t count = 480;
		auto start = steady_clock::now();
		ASSERT_TRUE(write_all(port, std::string(count, 'x')));
		uint64 seenPartly = 0;
		ASSERT_TRUE(wait_for([&] {
			uint64 bytes = module.Stats().bytes;
			if (bytes > 0 && bytes < count && seenPartly == 0)
				seenPartly = bytes;
			return bytes == count;
		}));
		double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
		double expected = count * c.bitsPerCharacter / c.bitsPerSecond;
		EXPECT_GE(seconds, expected * 0.99) << c.bitsPerSecond << " bit/s";
		EXPECT_LT(seconds, expected + 3.0) << c.bitsPerSecond << " bit/s";
		EXPECT_GT(seenPartly, 0u) << "the bytes reach the module one by one, not all at the end";
		close(port);
	}
}

TEST_F(ModuleEmulatorTest, SerialPortDrivesThePublishedModuleAtItsRate)
{
	// The port comes up faster than the writer sets it, so a rate the line failed to read
	// would show as bytes arriving too early. The module keeps to 115200: what the writer sends
	// at its other speeds still takes the line's time, and reaches the module as framing errors.
	CModuleEmulator module(20, 2, 115200);
	const auto left_the_line = [&] {
		const module_stats stats = module.Stats();
		return stats.bytes + stats.speed_mismatch;
	};
	ASSERT_EQ(module.Publish("serial1"), B_OK);
	BSerialPort port;
	ASSERT_GT(port.Open("serial1"), 0);
	// 31250 bit/s has no termios constant: the line must read the kernel's own number.
	const std::pair<data_rate, double> rates[] = {{B_9600_BPS, 9600}, {B_31250_BPS, 31250}};
	uint64 sent = 0;
	for (auto [rate, bitsPerSecond] : rates) {
		ASSERT_EQ(port.SetDataRate(rate), B_OK);
		const std::string bytes(300, 'x');
		auto start = steady_clock::now();
		ASSERT_EQ(port.Write(bytes.data(), bytes.size()), ssize_t(bytes.size()));
		sent += bytes.size();
		ASSERT_TRUE(wait_for([&] { return left_the_line() == sent; }));
		double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
		double expected = bytes.size() * 10 / bitsPerSecond;
		EXPECT_GE(seconds, expected * 0.99) << bitsPerSecond;
		EXPECT_LT(seconds, expected + 3.0) << bitsPerSecond;
	}
	ASSERT_EQ(port.SetDataRate(B_19200_BPS), B_OK);
	const std::string frame(1920, 'y');
	ASSERT_EQ(port.Write(frame.data(), frame.size()), ssize_t(frame.size()));
	ASSERT_TRUE(wait_for([&] { return left_the_line() > sent; }));
	ASSERT_EQ(port.ClearOutput(), B_OK);
	ASSERT_TRUE(wait_for([&] { return module.Stats().flushed_bytes > 0; }));
	// The byte on the wire at the flush still arrives; then every byte is accounted for.
	EXPECT_TRUE(wait_for(
	    [&] { return left_the_line() + module.Stats().flushed_bytes == sent + frame.size(); }));
	EXPECT_EQ(module.Stats().bytes, 0u);
}

// A real module keeps the speed it was set to: a writer at another speed reaches it as framing
// errors and changes nothing on its screen. FE 39, sent at the module's speed, moves it to the
// speed its manual's table gives the byte, for either generation's table.
TEST_F(ModuleEmulatorTest, TheModuleKeepsItsOwnSpeedUntilFe39ChangesIt)
{
	for (const ModuleManual manual : {ModuleManual::Legacy, ModuleManual::Current}) {
		SCOPED_TRACE(module_manual_name(manual));
		CModuleEmulator module(20, 2, 19200, kDefaultModuleModel, {manual, 0x19});
		const auto shows = [&](const std::string& text) {
			const CModuleScreen screen = module.Screen();
			for (size_t i = 0; i < text.size(); i++)
				if (screen.CodeAt(int(i), 0) != uint8(text[i]))
					return false;
			return true;
		};
		ASSERT_EQ(module.Publish("lcd"), B_OK);
		BSerialPort port;
		ASSERT_GT(port.Open("lcd"), 0);
		ASSERT_EQ(port.SetDataRate(B_57600_BPS), B_OK);
		ASSERT_EQ(port.Write("Hello", 5), 5);
		ASSERT_TRUE(wait_for([&] { return module.Stats().speed_mismatch == 5; }));
		EXPECT_TRUE(shows("     ")) << module.RenderText();
		EXPECT_EQ(module.Stats().bytes, 0u);

		ASSERT_EQ(port.SetDataRate(B_19200_BPS), B_OK);
		const char command[] = {char(0xFE), 0x39, char(*speed_byte(manual, 57600))};
		ASSERT_EQ(port.Write(command, 3), 3);
		ASSERT_TRUE(wait_for([&] { return module.ModuleSpeed() == 57600; }));
		ASSERT_EQ(port.SetDataRate(B_57600_BPS), B_OK);
		ASSERT_EQ(port.Write("Hello", 5), 5);
		EXPECT_TRUE(wait_for([&] { return shows("Hello"); })) << module.RenderText();
		EXPECT_EQ(module.Stats().speed_mismatch, 5u);
		EXPECT_EQ(module.Stats().unknown + module.Stats().cut + module.Stats().out_of_range, 0u);
	}
}

TEST_F(ModuleEmulatorTest, FlushDiscardsOnlyWhatHadNotLeft)
{
	CModuleEmulator module(20, 2);
	std::string capture = fRuntime.Path() + "/capture";
	ASSERT_EQ(module.StartCapture(capture.c_str()), B_OK);
	int port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0);
	std::string sent;
	for (int i = 0; i < 3840; i++)
		sent += char('a' + i % 26);
	ASSERT_TRUE(write_all(port, sent));
	ASSERT_TRUE(wait_for([&] { return module.Stats().bytes >= 100; }));
	ASSERT_EQ(tcflush(port, TCOFLUSH), 0);
	ASSERT_TRUE(wait_for([&] { return module.Stats().flushed_bytes > 0; }));
	ASSERT_TRUE(write_all(port, hex("FE 58") + "after"));
	ASSERT_TRUE(wait_for([&] { return module.RenderText().substr(0, 5) == "after"; }));

	module.Stop();
	module_stats stats = module.Stats();
	EXPECT_GT(stats.flushed_bytes, 1920u) << "the flush came in the first second";
	EXPECT_EQ(stats.bytes + stats.flushed_bytes, sent.size() + 7);
	EXPECT_EQ(stats.cut, 0u) << "text has no commands to cut";
	// What reached the module is exactly what had left before the flush, then the new bytes.
	std::string captured = read_file(capture);
	size_t before = stats.bytes - 7;
	EXPECT_EQ(captured, sent.substr(0, before) + hex("FE 58") + "after");
	close(port);
}

TEST_F(ModuleEmulatorTest, CommandInterruptedByFlushIsCut)
{
	// At 50 baud a character takes 200 ms, so the flush surely falls inside the command.
	CModuleEmulator module(20, 2, 50);
	ASSERT_EQ(module.InitCheck(), B_OK);
	int port = open_port(module.SlavePath(), B50);
	ASSERT_GE(port, 0);
	ASSERT_TRUE(write_all(port, hex("FE 7C 01 01 00 05")));
	ASSERT_TRUE(wait_for([&] { return module.Stats().bytes >= 1; }));
	ASSERT_EQ(tcflush(port, TCOFLUSH), 0);
	ASSERT_TRUE(wait_for([&] { return module.Stats().cut == 1; }));
	ASSERT_TRUE(write_all(port, "ok"));
	ASSERT_TRUE(wait_for([&] { return module.RenderText().substr(0, 2) == "ok"; }))
	    << "after the cut the module reads text again";
	module_stats stats = module.Stats();
	EXPECT_EQ(stats.commands, 0u);
	EXPECT_GE(stats.flushed_bytes, 1u);
	EXPECT_EQ(stats.bytes + stats.flushed_bytes, 8u);
	close(port);
}

// How much a writer can put into a pseudo-terminal set up as the module's before write()
// waits: the kernel's buffer, whatever its size on this machine.
size_t pseudo_terminal_capacity()
{
	CPseudoTerminal probe;
	if (probe.Open(19200) != B_OK)
		return 0;
	const int flags = fcntl(probe.SlaveFd(), F_GETFL);
	if (flags < 0 || fcntl(probe.SlaveFd(), F_SETFL, flags | O_NONBLOCK) != 0)
		return 0;
	size_t capacity = 0;
	const std::string chunk(256, 'x');
	for (size_t size : {size_t(256), size_t(1)}) {
		ssize_t written;
		while ((written = write(probe.SlaveFd(), chunk.data(), size)) > 0)
			capacity += size_t(written);
	}
	return capacity;
}

TEST_F(ModuleEmulatorTest, WriterThatOutrunsTheLineWaitsInWrite)
{
	const size_t capacity = pseudo_terminal_capacity();
	const size_t total = 30000;
	ASSERT_GT(capacity, 0u);
	RecordProperty("terminal_capacity", int(capacity));
	ASSERT_LT(capacity + 5000, total) << "the kernel buffers too much for this test";

	CModuleEmulator module(20, 2);
	int port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0);
	std::atomic<bool> done = false;
	std::chrono::steady_clock::duration elapsed{};
	uint64 arrivedWhenDone = 0;
	std::thread writer([&] {
		const std::string bytes(total, 'x');
		const auto start = std::chrono::steady_clock::now();
		EXPECT_TRUE(write_all(port, bytes));
		elapsed = std::chrono::steady_clock::now() - start;
		arrivedWhenDone = module.Stats().bytes;
		done = true;
	});
	const bool finished = wait_for([&] { return done.load(); }, 60000000);
	writer.join();
	ASSERT_TRUE(finished);
	// write() returns once the rest fits into the kernel's buffer and the line's few bytes:
	// everything beyond them had to leave the line first, 520.8 us a character.
	const double exceeding = double(total - capacity - 64);
	const double lineSeconds = exceeding * 10 / 19200;
	const double seconds = std::chrono::duration<double>(elapsed).count();
	EXPECT_GE(seconds, lineSeconds * 0.98) << capacity << " bytes fit in the terminal";
	EXPECT_LT(seconds, double(total) * 10 / 19200 + 10) << "never longer than all of it";
	EXPECT_GE(double(arrivedWhenDone), exceeding * 0.98)
	    << "what had not left waited in the terminal, not in the module";
	close(port);
}

TEST_F(ModuleEmulatorTest, BurstsThatChangeTheScreenCountAsUpdatesAndAreCapturedWithTheirTimes)
{
	CModuleEmulator module(20, 2);
	const std::string capture = fRuntime.Path() + "/timed";
	ASSERT_EQ(module.StartTimedCapture(capture.c_str()), B_OK);
	int port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0);
	// Each write is a burst of its own: the test waits until it has been captured.
	const std::string bursts[] = {hex("FE 58") + "Hello", hex("FE 48") + "Hello",
	                              hex("FE 48") + "World"};
	size_t lines = 0;
	for (const std::string& burst : bursts) {
		ASSERT_TRUE(write_all(port, burst));
		lines++;
		ASSERT_TRUE(wait_for([&] {
			// Whole lines only: a burst's line counts once its end is written.
			const std::string text = read_file(capture);
			return size_t(std::count(text.begin(), text.end(), '\n')) == lines;
		}));
	}
	module_stats stats = module.Stats();
	EXPECT_EQ(stats.screen_updates, 2u) << "writing what the screen shows already is no update";
	EXPECT_EQ(stats.bytes, 21u);
	// One span for the rates: the first byte that left to the last.
	EXPECT_GT(stats.seconds, 20 * 10 / 19200.0);
	EXPECT_NEAR(stats.updates_per_second, 2 / stats.seconds, 1e-9);

	std::ifstream file(capture);
	double first = 0, last = 0;
	std::string bytes;
	ASSERT_TRUE(file >> first >> last);
	std::getline(file, bytes);
	EXPECT_EQ(bytes, " FE 58 48 65 6C 6C 6F");
	EXPECT_NEAR(last - first, 6 * 10 / 19200.0, 0.0001) << "seven bytes back to back";
	double nextFirst = 0;
	ASSERT_TRUE(file >> nextFirst);
	EXPECT_GT(nextFirst, last);
	close(port);
}

TEST_F(ModuleEmulatorTest, ModuleAnswersThroughThePortAtTheLinesSpeed)
{
	// At 1200 bit/s a character takes 8.3 ms. The line is full duplex: the type's answer goes
	// back while the second query arrives, the two bytes of the serial number after it.
	CModuleEmulator module(20, 2, 1200);
	int port = open_port(module.SlavePath(), B1200);
	ASSERT_GE(port, 0);
	const auto start = std::chrono::steady_clock::now();
	ASSERT_TRUE(write_all(port, hex("FE 37 FE 35")));
	std::string answer;
	ASSERT_TRUE(wait_for([&] {
		pollfd watched = {port, POLLIN, 0};
		char buffer[8];
		if (poll(&watched, 1, 0) == 1) {
			ssize_t length = read(port, buffer, sizeof(buffer));
			if (length > 0)
				answer.append(buffer, size_t(length));
		}
		return answer.size() >= 3;
	}));
	const auto elapsed = std::chrono::steady_clock::now() - start;
	EXPECT_EQ(answer, byte(CModuleParser::kModuleType) + byte(CModuleParser::kSerialNumber[0]) +
	                      byte(CModuleParser::kSerialNumber[1]));
	EXPECT_GE(elapsed, std::chrono::microseconds(6 * 8333 - 1000));
	close(port);
}

TEST_F(ModuleEmulatorTest, WriterMayCloseAndReopenThePort)
{
	CModuleEmulator module(20, 2);
	int port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0);
	ASSERT_TRUE(write_all(port, "one "));
	close(port);
	ASSERT_TRUE(wait_for([&] { return module.Stats().bytes == 4; }));
	port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0) << "the module's own descriptor must not stop an exclusive open";
	ASSERT_TRUE(write_all(port, "two"));
	ASSERT_TRUE(wait_for([&] { return module.RenderText().substr(0, 7) == "one two"; }));
	close(port);
}

// The writer runs as an ordinary user, for whom TIOCEXCL is binding (root may always open).
int open_exclusively_twice_as_user(const std::string& path)
{
	pid_t child = fork();
	if (child == 0) {
		if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
			_exit(10);
		for (int round = 0; round < 2; round++) {
			int fd = -1;
			// The module lifts the flag once it has seen the close: allow it a while.
			for (int attempt = 0; fd < 0 && attempt < 10000; attempt++) {
				fd = open(path.c_str(), O_RDWR | O_NOCTTY);
				if (fd < 0 && errno != EBUSY)
					_exit(20);
				if (fd < 0)
					poll(nullptr, 0, 1);
			}
			if (fd < 0)
				_exit(1 + round);
			if (ioctl(fd, TIOCEXCL) != 0 || write(fd, "x", 1) != 1)
				_exit(30);
			close(fd);
		}
		_exit(0);
	}
	int status = -1;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ModuleEmulatorTest, ExclusiveWriterMayOpenThePortAgainAfterClosingIt)
{
	CModuleEmulator module(20, 2);
	if (geteuid() == 0) {
		ASSERT_EQ(chmod(module.SlavePath().c_str(), 0666), 0);
	}
	EXPECT_EQ(open_exclusively_twice_as_user(module.SlavePath()), 0)
	    << "1 or 2: the open of that round was refused as busy";
	EXPECT_TRUE(wait_for([&] { return module.Stats().bytes == 2; }));
}

TEST_F(ModuleEmulatorTest, PublishLinksThePortUntilTheModuleGoes)
{
	std::string link = fRuntime.PortsFolder() + "/serial1";
	{
		CModuleEmulator module(20, 2);
		ASSERT_EQ(module.Publish("serial1"), B_OK);
		EXPECT_EQ(module.PublishedPath(), link);
		EXPECT_EQ(std::filesystem::read_symlink(link), module.SlavePath());
		struct stat info;
		ASSERT_EQ(stat(fRuntime.PortsFolder().c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 0777, 0700u);

		CModuleEmulator other(20, 2);
		EXPECT_EQ(other.Publish("serial1"), B_NAME_IN_USE) << "a live port keeps its name";
		for (const char* bad :
		     {"", ".", "..", "a/b", "../serial1", "a-name-of-thirty-two-characters!"})
			EXPECT_EQ(other.Publish(bad),
			          bad[0] == 'a' && bad[1] == '-' ? B_NAME_TOO_LONG : B_BAD_VALUE)
			    << bad;

		int port = open_port(link, B19200);
		ASSERT_GE(port, 0);
		ASSERT_TRUE(write_all(port, "linked"));
		ASSERT_TRUE(wait_for([&] { return module.RenderText().substr(0, 6) == "linked"; }));
		close(port);
	}
	EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(ModuleEmulatorTest, PublishTakesOverALinkLeftByAModuleThatIsGone)
{
	MakePortsFolder();
	// The dead module's terminal number now belongs to another live terminal.
	CPseudoTerminal reused;
	ASSERT_EQ(reused.Open(19200), B_OK);
	const std::pair<const char*, std::string> leftovers[] = {{"gone", "/dev/pts/no-such-terminal"},
	                                                         {"reused", reused.SlavePath()}};
	for (const auto& [name, target] : leftovers) {
		std::string link = fRuntime.PortsFolder() + "/" + name;
		std::filesystem::create_symlink(target, link);
		CModuleEmulator module(20, 2);
		ASSERT_EQ(module.Publish(name), B_OK) << name;
		EXPECT_EQ(std::filesystem::read_symlink(link), module.SlavePath());
	}
}

// A link nobody holds the lock of is dead, wherever it leads; anything but a link is the user's.
TEST_F(ModuleEmulatorTest, PublishTakesOverLinksNobodyHoldsAndLeavesTheUsersFiles)
{
	MakePortsFolder();
	std::filesystem::create_symlink("/dev/null", fRuntime.PortsFolder() + "/lcd");
	std::ofstream(fRuntime.PortsFolder() + "/notes") << "mine";
	CModuleEmulator module(20, 2);
	EXPECT_EQ(module.Publish("notes"), B_FILE_EXISTS);
	EXPECT_EQ(read_file(fRuntime.PortsFolder() + "/notes"), "mine");
	EXPECT_TRUE(module.PublishedPath().empty());
	EXPECT_EQ(module.Publish("lcd"), B_OK);
	EXPECT_EQ(std::filesystem::read_symlink(fRuntime.PortsFolder() + "/lcd"), module.SlavePath());
}

TEST_F(ModuleEmulatorTest, LinkReplacedBySomeoneElseStays)
{
	std::string link = fRuntime.PortsFolder() + "/serial1";
	{
		CModuleEmulator module(20, 2);
		ASSERT_EQ(module.Publish("serial1"), B_OK);
		std::filesystem::remove(link);
		std::filesystem::create_symlink("/dev/null", link);
	}
	EXPECT_EQ(std::filesystem::read_symlink(link), "/dev/null");
}

TEST_F(ModuleEmulatorTest, SnapshotsAreSafeWhileBytesArrive)
{
	CModuleEmulator module(20, 4, 115200);
	int port = open_port(module.SlavePath(), B115200);
	ASSERT_GE(port, 0);
	std::string frames = hex("FE 76");
	for (int frame = 0; frame < 20; frame++) {
		for (int column = 1; column <= 20; column++)
			frames += hex("FE 3D") + byte(column) + byte((column + frame) % 33);
	}
	ASSERT_TRUE(write_all(port, frames));
	std::thread reader([&] {
		while (module.Stats().frames < 20) {
			CModuleScreen screen = module.Screen();
			ASSERT_EQ(screen.Columns(), 20);
		}
	});
	reader.join();
	EXPECT_EQ(module.Stats().frames, 20u);
	close(port);
}

TEST_F(ModuleEmulatorTest, FramesComeAtThePaceOfTheLine)
{
	// A frame of 20 bars is 80 bytes: 41.7 ms at 19200 baud, 24 frames a second.
	CModuleEmulator module(20, 2);
	int port = open_port(module.SlavePath(), B19200);
	ASSERT_GE(port, 0);
	std::string frames = hex("FE 76");
	for (int frame = 0; frame < 8; frame++) {
		for (int column = 1; column <= 20; column++)
			frames += hex("FE 3D") + byte(column) + byte(frame);
	}
	ASSERT_TRUE(write_all(port, frames));
	ASSERT_TRUE(wait_for([&] { return module.Stats().frames == 8; }));
	// The rates span the first to the last byte that left: 642 bytes back to back.
	const double span = (frames.size() - 1) * 10 / 19200.0;
	const module_stats stats = module.Stats();
	EXPECT_NEAR(stats.seconds, span, 0.0005);
	EXPECT_NEAR(stats.frames_per_second, 8 / span, 0.1)
	    << "bytes are timed by when they left, however late the emulator read them";
	close(port);
}

} // namespace
