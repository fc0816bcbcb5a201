// SPDX-License-Identifier: GPL-2.0-or-later

#include <DeviceFolderForTests.h>
#include <SerialPort.h>

#include <OS.h>

#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every test gets its own runtime folder, so the ports folder is never the user's.
class SerialPortTest : public testing::Test
{
protected:
	~SerialPortTest() override
	{
		for (int lock : fLocks)
			close(lock);
	}

	// Published as a module publishes itself: a link that counts while its lock is held.
	std::string PublishPort(const char* name, const std::string& device = std::string())
	{
		BPath folder;
		EXPECT_EQ(serial_ports_folder(&folder, true), B_OK);
		int lock = lock_serial_port_name(folder.Path(), name, 0);
		EXPECT_GE(lock, 0) << status_text(lock);
		fLocks.push_back(lock);
		std::string link = std::string(folder.Path()) + "/" + name;
		const std::string& target = device.empty() ? fTerminal.SlavePath() : device;
		EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
		return link;
	}

	// The test's terminal as a port: a pseudo-terminal opens only through its published link.
	const std::string& Line()
	{
		if (fLine.empty())
			fLine = PublishPort("line");
		return fLine;
	}

	CTemporaryFolder fRuntime{kXdgRuntime};
	CTestPort fTerminal;
	std::vector<int> fLocks;
	std::string fLine;
};

} // namespace

TEST_F(SerialPortTest, OpensRawWithTheDisplayDefaults)
{
	BSerialPort port;
	int fd = port.Open(Line().c_str());
	ASSERT_GT(fd, 0) << status_text(fd);

	EXPECT_EQ(port.DataRate(), B_19200_BPS);
	EXPECT_EQ(port.DataBits(), B_DATA_BITS_8);
	EXPECT_EQ(port.StopBits(), B_STOP_BITS_1);
	EXPECT_EQ(port.ParityMode(), B_NO_PARITY);
	EXPECT_EQ(port.FlowControl(), uint32(B_HARDWARE_CONTROL));
	termios settings;
	ASSERT_EQ(tcgetattr(fd, &settings), 0);
	EXPECT_NE(settings.c_cflag & CRTSCTS, 0u);
	EXPECT_EQ(settings.c_oflag & OPOST, 0u);
	EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);

	// Raw: a line feed stays one byte, and every byte value passes.
	const unsigned char bytes[] = {0xFE, 0x0A, 0x0D, 0x00, 0x7F, 0xFF};
	ASSERT_EQ(port.Write(bytes, sizeof(bytes)), ssize_t(sizeof(bytes)));
	std::vector<unsigned char> received;
	ASSERT_TRUE(wait_for([&] {
		auto more = fTerminal.ReadAvailable();
		received.insert(received.end(), more.begin(), more.end());
		return received.size() >= sizeof(bytes);
	}));
	EXPECT_EQ(received, std::vector<unsigned char>(std::begin(bytes), std::end(bytes)));
}

TEST_F(SerialPortTest, LineSettingsAreReadBackFromTheDevice)
{
	struct Case
	{
		data_rate rate;
		speed_t speed; // 0: none of the termios constants
		stop_bits stopBits;
		uint32 flowControl;
	};
	const Case cases[] = {
	    {B_9600_BPS, B9600, B_STOP_BITS_2, B_NOFLOW_CONTROL},
	    {B_19200_BPS, B19200, B_STOP_BITS_1, B_HARDWARE_CONTROL},
	    {B_115200_BPS, B115200, B_STOP_BITS_2, B_SOFTWARE_CONTROL},
	    {B_230400_BPS, B230400, B_STOP_BITS_1, B_HARDWARE_CONTROL | B_SOFTWARE_CONTROL},
	    {B_31250_BPS, 0, B_STOP_BITS_1, B_NOFLOW_CONTROL},
	};
	BSerialPort port;
	int fd = port.Open(Line().c_str());
	ASSERT_GT(fd, 0);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.rate);
		EXPECT_EQ(port.SetDataRate(c.rate), B_OK);
		EXPECT_EQ(port.SetStopBits(c.stopBits), B_OK);
		EXPECT_EQ(port.SetFlowControl(c.flowControl), B_OK);

		EXPECT_EQ(port.DataRate(), c.rate);
		EXPECT_EQ(port.StopBits(), c.stopBits);
		EXPECT_EQ(port.FlowControl(), c.flowControl);
		termios settings;
		ASSERT_EQ(tcgetattr(fd, &settings), 0);
		if (c.speed != 0) {
			EXPECT_EQ(cfgetospeed(&settings), c.speed);
		}
		EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, (c.flowControl & B_HARDWARE_CONTROL) != 0);
	}
	EXPECT_EQ(port.SetDataRate(data_rate(20)), B_BAD_VALUE);
	EXPECT_EQ(port.SetFlowControl(4), B_BAD_VALUE);
	EXPECT_EQ(port.DataRate(), B_31250_BPS);
}

TEST(DataRateTest, EachRateStandsForOneSpeedAndBack)
{
	for (int32 rate = B_0_BPS; rate <= B_31250_BPS; rate++) {
		SCOPED_TRACE(rate);
		EXPECT_EQ(data_rate_for_bits_per_second(data_rate_bits_per_second(data_rate(rate))),
		          data_rate(rate));
	}
	EXPECT_EQ(data_rate_bits_per_second(B_31250_BPS), 31250u);
	EXPECT_EQ(data_rate_bits_per_second(data_rate(20)), 0u);
	EXPECT_EQ(data_rate_for_bits_per_second(31250), B_31250_BPS);
	EXPECT_EQ(data_rate_for_bits_per_second(250000), B_0_BPS);
}

TEST_F(SerialPortTest, ASettingTheDeviceRefusesIsNotKept)
{
	// A pseudo-terminal is 8N1 whatever it is asked; the getters must agree with what the
	// setters report.
	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	ASSERT_EQ(port.SetDataRate(B_9600_BPS), B_OK);
	status_t bits = port.SetDataBits(B_DATA_BITS_7);
	EXPECT_EQ(port.DataBits(), bits == B_OK ? B_DATA_BITS_7 : B_DATA_BITS_8);
	status_t parity = port.SetParityMode(B_EVEN_PARITY);
	EXPECT_EQ(port.ParityMode(), parity == B_OK ? B_EVEN_PARITY : B_NO_PARITY);
	// The refused settings do not spoil later ones.
	EXPECT_EQ(port.SetDataRate(B_19200_BPS), B_OK);
	EXPECT_EQ(port.DataRate(), B_19200_BPS);
}

TEST_F(SerialPortTest, ClearOutputDiscardsWhatHasNotLeft)
{
	int packetMode = 1;
	ASSERT_EQ(ioctl(fTerminal.Master(), TIOCPKT, &packetMode), 0);
	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	fTerminal.ReadAvailable(); // the status packets of opening

	ASSERT_EQ(port.Write("queued", 6), 6);
	ASSERT_EQ(port.ClearOutput(), B_OK);
	// In packet mode every read is one packet: data after a 0 byte, or a status byte alone.
	// The master learns of the flush; bytes the pty had already passed on may come before it.
	bool flushed = false;
	std::string data;
	ASSERT_TRUE(wait_for([&] {
		unsigned char packet[64];
		ssize_t count = read(fTerminal.Master(), packet, sizeof(packet));
		if (count > 0 && packet[0] == TIOCPKT_DATA)
			data.append(reinterpret_cast<char*>(packet) + 1, size_t(count - 1));
		else if (count > 0)
			flushed = (packet[0] & TIOCPKT_FLUSHWRITE) != 0;
		return flushed;
	}));
	EXPECT_TRUE(data.empty() || data == "queued") << data;
}

TEST_F(SerialPortTest, CloseDiscardsNothingThatAlreadyLeft)
{
	int packetMode = 1;
	ASSERT_EQ(ioctl(fTerminal.Master(), TIOCPKT, &packetMode), 0);
	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	ASSERT_EQ(port.Write("last words", 10), 10);
	port.Close();

	// The master holds every byte; no flush notice may follow them, or a module that is still
	// sending them would drop them.
	std::string data;
	bool flushed = false;
	unsigned char packet[64];
	ssize_t count;
	while ((count = read(fTerminal.Master(), packet, sizeof(packet))) > 0) {
		if (packet[0] == TIOCPKT_DATA)
			data.append(reinterpret_cast<char*>(packet) + 1, size_t(count - 1));
		else if ((packet[0] & TIOCPKT_FLUSHWRITE) != 0)
			flushed = true;
	}
	EXPECT_EQ(data, "last words");
	EXPECT_FALSE(flushed);
}

TEST_F(SerialPortTest, ReadsWhatArrivesAndClearInputDiscardsIt)
{
	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	ASSERT_EQ(port.SetTimeout(50000), B_OK);
	char buffer[16] = {};
	bigtime_t start = system_time();
	EXPECT_EQ(port.Read(buffer, sizeof(buffer)), 0);
	EXPECT_GE(system_time() - start, 50000);

	ASSERT_EQ(write(fTerminal.Master(), "abc", 3), 3);
	port.SetTimeout(5000000);
	EXPECT_EQ(port.Read(buffer, sizeof(buffer)), 3);
	EXPECT_STREQ(buffer, "abc");

	ASSERT_EQ(write(fTerminal.Master(), "stale", 5), 5);
	ASSERT_TRUE(wait_for([&] {
		int pending = 0;
		return ioctl(fTerminal.Master(), TIOCOUTQ, &pending) == 0 && pending == 0;
	}));
	EXPECT_EQ(port.ClearInput(), B_OK);
	port.SetBlocking(false);
	EXPECT_EQ(port.Read(buffer, sizeof(buffer)), 0);
}

TEST_F(SerialPortTest, RefusesAnythingThatIsNotATerminal)
{
	CTemporaryFolder folder;
	std::string file = folder / "file";
	std::ofstream(file) << "precious";
	std::string fifo = folder / "fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	struct Case
	{
		std::string path;
		status_t expected;
	};
	const Case cases[] = {
	    {file, B_NOT_A_TERMINAL},
	    {fifo, B_NOT_A_TERMINAL},
	    {folder.Path(), B_NOT_A_TERMINAL},
	    {"/dev/null", B_NOT_A_TERMINAL},
	    {folder / "missing", B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		BSerialPort port;
		EXPECT_EQ(port.Open(c.path.c_str()), c.expected);
		EXPECT_EQ(port.Write("x", 1), B_NO_INIT);
	}
	std::ifstream in(file);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
	EXPECT_STREQ(status_text(B_NOT_A_TERMINAL), "Not a terminal device");
	BSerialPort port;
	EXPECT_EQ(port.Open(""), B_BAD_VALUE);
	EXPECT_EQ(port.Open(nullptr), B_BAD_VALUE);
}

TEST_F(SerialPortTest, ASecondOpenFailsWhileTheFirstHoldsThePort)
{
	BSerialPort first;
	ASSERT_GT(first.Open(Line().c_str()), 0);
	BSerialPort second;
	EXPECT_EQ(second.Open(Line().c_str()), B_BUSY);
	first.Close();
	EXPECT_GT(second.Open(Line().c_str()), 0);
}

TEST_F(SerialPortTest, OpenAnswersAPositiveDescriptorEvenWithStandardInputClosed)
{
	Line();
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(0);
		BSerialPort port;
		_exit(port.Open(Line().c_str()) > 0 ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SerialPortTest, NamesAreLookedUpInThePortsFolderFirst)
{
	std::string link = PublishPort("serial1");
	BPath folder;
	ASSERT_EQ(serial_ports_folder(&folder), B_OK);
	EXPECT_EQ(folder, fRuntime.PortsFolder().c_str());
	struct stat info;
	ASSERT_EQ(stat(folder.Path(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0700u);

	struct Case
	{
		const char* name;
		std::string expected;
	};
	const Case cases[] = {
	    {"serial1", link},
	    {"serial3", access("/dev/serial3", F_OK) == 0 ? "/dev/serial3" : "/dev/ttyS2"},
	    {"ttyUSB7", "/dev/ttyUSB7"},
	    {"/some/path", "/some/path"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BPath path;
		ASSERT_EQ(serial_port_path(c.name, &path), B_OK);
		EXPECT_EQ(path, c.expected.c_str());
	}
	BPath path;
	EXPECT_EQ(serial_port_path("..", &path), B_BAD_VALUE);

	BSerialPort port;
	ASSERT_GT(port.Open("serial1"), 0);
	ASSERT_EQ(port.Write("via link", 8), 8);
	std::vector<unsigned char> received;
	ASSERT_TRUE(wait_for([&] {
		auto more = fTerminal.ReadAvailable();
		received.insert(received.end(), more.begin(), more.end());
		return received.size() >= 8;
	}));
	EXPECT_EQ(std::string(received.begin(), received.end()), "via link");
}

TEST_F(SerialPortTest, APseudoTerminalOpensOnlyThroughALiveLink)
{
	BSerialPort port;
	EXPECT_EQ(port.Open(fTerminal.SlavePath().c_str()), B_UNPUBLISHED_TERMINAL);
	EXPECT_STREQ(status_text(B_UNPUBLISHED_TERMINAL),
	             "Pseudo-terminal not published in the ports folder");
	EXPECT_GT(port.Open(Line().c_str()), 0);
	port.Close();

	// Links whose publisher is gone (its lock free): neither followed by name or by path, nor
	// listed, and removed once looked at.
	const std::string byName = PublishPort("dead-by-name");
	const std::string byPath = PublishPort("dead-by-path");
	const std::string listed = PublishPort("dead-listed");
	for (size_t i = fLocks.size() - 3; i < fLocks.size(); i++)
		close(std::exchange(fLocks[i], -1));
	EXPECT_EQ(port.Open("dead-by-name"), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(port.Open(byPath.c_str()), B_UNPUBLISHED_TERMINAL);
	const int32 count = port.CountDevices();
	char name[B_OS_NAME_LENGTH];
	for (int32 i = 0; i < count; i++) {
		ASSERT_EQ(port.GetDeviceName(i, name), B_OK);
		EXPECT_STRNE(name, "dead-listed");
	}
	for (const std::string& link : {byName, byPath, listed})
		EXPECT_FALSE(std::filesystem::is_symlink(link)) << link;
	EXPECT_TRUE(std::filesystem::is_symlink(Line()));

	// Another program that looks the same dead link up at that moment shares its lock: it is
	// no publisher, and the link is still not followed.
	const std::string lookedUp = PublishPort("dead-while-looked-up");
	ASSERT_EQ(flock(fLocks.back(), LOCK_SH), 0);
	EXPECT_EQ(port.Open(lookedUp.c_str()), B_UNPUBLISHED_TERMINAL);
	EXPECT_FALSE(std::filesystem::is_symlink(lookedUp));
}

TEST_F(SerialPortTest, CloseGivesTheTerminalBackAsOpenFoundIt)
{
	// A terminal as a shell leaves it: cooked, echoing, no flow control.
	termios found;
	ASSERT_EQ(tcgetattr(fTerminal.SlaveFd(), &found), 0);
	found.c_lflag |= ICANON | ECHO | ISIG;
	found.c_oflag |= OPOST | ONLCR;
	found.c_cflag &= ~CRTSCTS;
	cfsetspeed(&found, B9600);
	ASSERT_EQ(tcsetattr(fTerminal.SlaveFd(), TCSANOW, &found), 0);
	ASSERT_EQ(tcgetattr(fTerminal.SlaveFd(), &found), 0);

	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	termios opened;
	ASSERT_EQ(tcgetattr(fTerminal.SlaveFd(), &opened), 0);
	EXPECT_EQ(opened.c_lflag & (ICANON | ECHO), 0u);
	EXPECT_NE(opened.c_cflag & CRTSCTS, 0u);
	port.Close();

	termios closed;
	ASSERT_EQ(tcgetattr(fTerminal.SlaveFd(), &closed), 0);
	EXPECT_EQ(closed.c_iflag, found.c_iflag);
	EXPECT_EQ(closed.c_oflag, found.c_oflag);
	EXPECT_EQ(closed.c_cflag, found.c_cflag);
	EXPECT_EQ(closed.c_lflag, found.c_lflag);
	EXPECT_EQ(std::vector<cc_t>(std::begin(closed.c_cc), std::end(closed.c_cc)),
	          std::vector<cc_t>(std::begin(found.c_cc), std::end(found.c_cc)));
	EXPECT_EQ(cfgetospeed(&closed), cfgetospeed(&found));
}

// The user has to mend a folder that is refused, so the refusal names it and says why.
TEST_F(SerialPortTest, ARefusedPortsFolderIsNamedWithTheReason)
{
	BPath folder;
	ASSERT_EQ(serial_ports_folder(&folder, true), B_OK);
	const std::string ports = folder.Path();
	const std::string parent = std::filesystem::path(ports).parent_path();
	struct Case
	{
		const char* what;
		std::function<void()> spoil;
		std::string refusal;
	};
	CTemporaryFolder elsewhere;
	const Case cases[] = {
	    {"open to others", [&] { chmod(ports.c_str(), 0777); },
	     "directory " + ports + " has unsafe permissions (0777)"},
	    {"group-writable parent", [&] { chmod(parent.c_str(), 0770); },
	     "directory " + parent + " has unsafe permissions (0770)"},
	    {"a link",
	     [&] {
		     std::filesystem::remove_all(ports);
		     std::filesystem::create_symlink(elsewhere.Path(), ports);
	     },
	     ports + " is a symbolic link, not a directory"},
	    {"a file",
	     [&] {
		     std::filesystem::remove_all(ports);
		     std::ofstream(ports) << "not a folder";
	     },
	     ports + " is not a directory"},
	    {"someone else's", [&] { chown(ports.c_str(), geteuid() + 1, getegid()); },
	     "directory " + ports + " is owned by someone else (user " + std::to_string(geteuid() + 1) +
	         ")"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		if (std::string(c.what) == "someone else's" && geteuid() != 0)
			continue; // only root may give a folder away
		c.spoil();
		std::string refusal;
		EXPECT_EQ(serial_ports_folder(&folder, false, &refusal), B_PERMISSION_DENIED);
		EXPECT_EQ(refusal, c.refusal);
		// Mended for the next case.
		std::filesystem::remove(ports);
		std::filesystem::remove_all(ports);
		chmod(parent.c_str(), 0700);
		ASSERT_EQ(serial_ports_folder(&folder, true), B_OK);
	}
}

TEST_F(SerialPortTest, APortsFolderOthersCanChangeIsIgnored)
{
	PublishPort("serial1");
	BPath folder;
	ASSERT_EQ(serial_ports_folder(&folder), B_OK);
	ASSERT_EQ(chmod(folder.Path(), 0777), 0);
	EXPECT_EQ(serial_ports_folder(&folder), B_PERMISSION_DENIED);
	// The name's other meaning, in a device folder where it is no console.
	CTemporaryFolder devices;
	set_serial_device_folder_for_tests(devices.Path().c_str());
	BPath path;
	const status_t resolved = serial_port_path("serial1", &path);
	set_serial_device_folder_for_tests(nullptr);
	ASSERT_EQ(resolved, B_OK);
	EXPECT_EQ(path, (devices.Path() + "/ttyS0").c_str());

	// Without a runtime folder the ports live in /tmp, per user.
	CScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
	serial_ports_folder(&folder);
	EXPECT_EQ(folder, ("/tmp/glowbar-" + std::to_string(geteuid()) + "/ports").c_str());
}

TEST_F(SerialPortTest, DeviceListStartsWithThePublishedPorts)
{
	PublishPort("serial1");
	PublishPort("lcd");
	PublishPort(".hidden");
	PublishPort("a-name-far-too-long-for-the-device-list");

	BSerialPort port;
	int32 count = port.CountDevices();
	ASSERT_GE(count, 2);
	std::vector<std::string> names;
	char name[B_OS_NAME_LENGTH];
	for (int32 i = 0; i < count; i++) {
		ASSERT_EQ(port.GetDeviceName(i, name), B_OK);
		names.push_back(name);
	}
	EXPECT_EQ(names[0], "lcd");
	EXPECT_EQ(names[1], "serial1");
	for (size_t i = 2; i < names.size(); i++) {
		EXPECT_EQ(names[i].rfind("tty", 0), 0u) << names[i];
		EXPECT_NE(names[i], "serial1");
	}
	EXPECT_EQ(port.GetDeviceName(count, name), B_BAD_INDEX);
	EXPECT_EQ(port.GetDeviceName(0, name, 3), B_NAME_TOO_LONG);
}

TEST_F(SerialPortTest, AWriteToAPeerThatNeverReadsReturnsWithinItsBound)
{
	BSerialPort port;
	ASSERT_GT(port.Open(Line().c_str()), 0);
	port.SetFlowControl(B_NOFLOW_CONTROL);
	std::vector<char> flood(4 << 20, 'x');

	bigtime_t start = system_time();
	ssize_t written = port.Write(flood.data(), flood.size());
	bigtime_t elapsed = system_time() - start;
	EXPECT_GT(written, 0);
	EXPECT_LT(written, ssize_t(flood.size()));
	EXPECT_GE(elapsed, kSerialWriteBound);
	EXPECT_LT(elapsed, kSerialWriteBound + 2000000);

	// While the line stays blocked, writes are dropped without waiting again.
	start = system_time();
	EXPECT_EQ(port.Write("more", 4), B_WOULD_BLOCK);
	EXPECT_LT(system_time() - start, kSerialWriteBound);

	// Once the peer takes data, writes go through again.
	fTerminal.ReadAvailable();
	EXPECT_EQ(port.Write("after", 5), 5);
}

TEST_F(SerialPortTest, WritesFindTheDeviceRemovedWhenTheLineHangsUpOrItsNameGoes)
{
	// Hung up, as the line of an unplugged adapter is: the other end has gone.
	auto terminal = std::make_unique<CTestPort>();
	BSerialPort hungUp;
	ASSERT_GT(hungUp.Open(PublishPort("hung-up", terminal->SlavePath()).c_str()), 0);
	EXPECT_EQ(hungUp.Write("x", 1), 1);
	EXPECT_FALSE(hungUp.DeviceRemoved());
	terminal.reset();
	EXPECT_LT(hungUp.Write("x", 1), 0);
	EXPECT_TRUE(hungUp.DeviceRemoved());

	// Held up by a peer that reads nothing: a module switched off, until its name goes too.
	const std::string link = PublishPort("serial1");
	BSerialPort port;
	ASSERT_GT(port.Open("serial1"), 0);
	port.SetFlowControl(B_NOFLOW_CONTROL);
	std::vector<char> flood(4 << 20, 'x');
	EXPECT_LT(port.Write(flood.data(), flood.size()), ssize_t(flood.size()));
	EXPECT_FALSE(port.DeviceRemoved());
	ASSERT_EQ(unlink(link.c_str()), 0);
	EXPECT_EQ(port.Write("more", 4), B_WOULD_BLOCK);
	EXPECT_TRUE(port.DeviceRemoved());

	// Opened again, the port starts afresh.
	fTerminal.ReadAvailable();
	ASSERT_GT(port.Open(Line().c_str()), 0);
	EXPECT_FALSE(port.DeviceRemoved());
}

TEST_F(SerialPortTest, StableNamesLeadToTheAdaptersWhateverNumberTheyGot)
{
	CTemporaryFolder devices;
	const std::string byId = devices.Path() + "/serial/by-id";
	std::filesystem::create_directories(byId);
	std::filesystem::create_symlink(fTerminal.SlavePath(), devices.Path() + "/ttyUSB1");
	std::filesystem::create_symlink("../../ttyUSB1", byId + "/usb-Maker_Adapter_42-if00-port0");
	std::filesystem::create_symlink("../../ttyUSB9", byId + "/usb-Gone_Adapter-if00-port0");
	set_serial_device_folder_for_tests(devices.Path().c_str());
	const std::vector<serial_stable_name> names = serial_stable_names();
	const std::vector<std::string> devicesListed = serial_device_names();
	BPath path;
	const status_t resolved = serial_port_path("ttyUSB1", &path);
	BSerialPort port;
	const int opened = port.Open(names.empty() ? "" : names[0].path.c_str());
	set_serial_device_folder_for_tests(nullptr);

	// An adapter that is not plugged in has no stable name.
	ASSERT_EQ(names.size(), 1u);
	EXPECT_EQ(names[0].path, byId + "/usb-Maker_Adapter_42-if00-port0");
	EXPECT_EQ(names[0].device, "ttyUSB1");
	EXPECT_EQ(devicesListed, (std::vector<std::string>{"ttyUSB1"}));
	ASSERT_EQ(resolved, B_OK);
	EXPECT_EQ(path, (devices.Path() + "/ttyUSB1").c_str());

	ASSERT_GT(opened, 0);
	EXPECT_EQ(port.Write("stable", 6), 6);
}

// The machine's console (/proc/consoles) takes what is written to it: a name that leads there,
// such as serial1 without a module published, never opens it, nor does the device list offer it.
TEST_F(SerialPortTest, AConsoleOpensOnlyByItsPath)
{
	CTestPort console, adapter;
	CTemporaryFolder devices;
	const std::string consolePath = devices.Path() + "/ttyS0";
	std::filesystem::create_symlink(console.SlavePath(), consolePath);
	std::filesystem::create_symlink(console.SlavePath(), devices.Path() + "/ttyUSB0");
	std::filesystem::create_symlink(adapter.SlavePath(), devices.Path() + "/ttyUSB1");
	struct stat info;
	ASSERT_EQ(stat(console.SlavePath().c_str(), &info), 0);
	const std::string consoles = devices.Path() + "/consoles";
	std::ofstream(consoles) << "tty0                 -WU (E  p  )    4:1\n"
	                        << "ttyS0                -W- (EC p a)    " << major(info.st_rdev) << ":"
	                        << minor(info.st_rdev) << "\n";
	set_serial_device_folder_for_tests(devices.Path().c_str(), consoles.c_str());
	BPath path;
	const status_t byOldName = serial_port_path("serial1", &path);
	const status_t byName = serial_port_path("ttyUSB0", &path);
	BSerialPort port;
	const status_t openedByName = port.Open("serial1");
	const std::vector<std::string> listed = serial_device_names();
	const status_t openedByPath = port.Open(consolePath.c_str());
	set_serial_device_folder_for_tests(nullptr);

	EXPECT_EQ(byOldName, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(byName, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(openedByName, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(listed, (std::vector<std::string>{"ttyUSB1"}));
	EXPECT_GT(openedByPath, 0);
}

// The check after opening: the link must lead to the device opened, its publisher alive
// throughout. A link whose publisher died and whose terminal went to somebody else, or a new
// module's link, never stands for a device opened before.
TEST_F(SerialPortTest, APublishedLinkStandsOnlyForTheDeviceItLeadsTo)
{
	const std::string link = Line();
	CTestPort other;
	struct stat linked, elsewhere;
	ASSERT_EQ(stat(fTerminal.SlavePath().c_str(), &linked), 0);
	ASSERT_EQ(stat(other.SlavePath().c_str(), &elsewhere), 0);
	EXPECT_TRUE(is_published_serial_port(link.c_str(), linked.st_rdev));
	EXPECT_FALSE(is_published_serial_port(link.c_str(), elsewhere.st_rdev));
	EXPECT_STREQ(status_text(B_PORT_NAME_MOVED),
	             "The port's name led to another device while it opened");

	close(std::exchange(fLocks.back(), -1));
	EXPECT_FALSE(is_published_serial_port(link.c_str(), linked.st_rdev));
}
