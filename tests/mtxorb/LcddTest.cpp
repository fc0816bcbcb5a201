// LCDd, the LCDproc server (Debian package lcdproc), drives the emulator through its MtxOrb
// driver as it would drive a module: its own server on 127.0.0.1, a small client of its text
// protocol, and the emulated screen checked cell by cell.

#include <tests/harness/LocalPort.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/mtxorb/DriverProcess.h>

#include <mtxorb/ModuleEmulator.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const std::string kLcdd = "/usr/sbin/LCDd";

// Where the package puts the server's drivers, found by the MtxOrb driver in it.
std::string driver_folder()
{
	for (const char* folder : {"/usr/lib/x86_64-linux-gnu/lcdproc/", "/usr/lib/lcdproc/"}) {
		if (std::filesystem::exists(std::string(folder) + "MtxOrb.so"))
			return folder;
	}
	return "";
}

// A client of LCDd's text protocol: a line out, its answer line back.
class CLcdClient
{
public:
	explicit CLcdClient(int port)
	{
		wait_for([&] {
			fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
			sockaddr_in address{};
			address.sin_family = AF_INET;
			address.sin_port = htons(uint16_t(port));
			address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			if (connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
				return true;
			close(fSocket);
			fSocket = -1;
			return false;
		});
		// A silent server fails the test with an empty answer instead of hanging it.
		const timeval timeout{kGenerousTimeout / 1000000, 0};
		if (fSocket >= 0)
			setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	}
	~CLcdClient()
	{
		if (fSocket >= 0)
			close(fSocket);
	}
	bool Connected() const { return fSocket >= 0; }
	// The server's answer, skipping the "listen"/"ignore" notices it sends between them.
	std::string Send(const std::string& line)
	{
		const std::string out = line + "\n";
		if (write(fSocket, out.data(), out.size()) != ssize_t(out.size()))
			return "";
		for (;;) {
			std::string answer = ReadLine();
			if (answer.rfind("listen", 0) != 0 && answer.rfind("ignore", 0) != 0)
				return answer;
		}
	}

private:
	std::string ReadLine()
	{
		std::string line;
		char byte;
		while (read(fSocket, &byte, 1) == 1 && byte != '\n')
			line += byte;
		return line;
	}

	int fSocket = -1;
};

struct lcdd_case
{
	const char* type;
	ModuleModel model;
	int32 columns;
	int32 rows;
};

class LcddTest : public testing::TestWithParam<lcdd_case>
{
protected:
	void SetUp() override
	{
		if (access(kLcdd.c_str(), X_OK) != 0 || driver_folder().empty())
			GTEST_SKIP() << "LCDd and its MtxOrb driver (Debian package lcdproc, ./glowbar deps) "
			                "are not installed";
	}

	std::string Configuration(const std::string& device, int port) const
	{
		const lcdd_case& c = GetParam();
		return "[server]\nDriverPath=" + driver_folder() +
		       "\nDriver=MtxOrb\nBind=127.0.0.1\nPort=" + std::to_string(port) +
		       "\nReportToSyslog=no\nReportLevel=2\nForeground=yes\nServerScreen=no\n"
		       "Heartbeat=off\nTitleSpeed=0\n[MtxOrb]\nDevice=" +
		       device + "\nSize=" + std::to_string(c.columns) + "x" + std::to_string(c.rows) +
		       "\nType=" + c.type + "\nSpeed=19200\n";
	}

	CTemporaryFolder fFolder;
};

TEST_P(LcddTest, ScreensLookAsOnAModuleWithEveryCommandUnderstood)
{
	const lcdd_case& c = GetParam();
	CModuleEmulator module(c.columns, c.rows, 19200, c.model);
	ASSERT_EQ(module.InitCheck(), B_OK);
	const int port = free_local_port();
	ASSERT_GT(port, 0);
	const std::string configuration =
	    write_configuration(fFolder.Path() + "/LCDd.conf", Configuration(module.SlavePath(), port));
	CDriverProcess server(kLcdd, {"-c", configuration, "-f"}, fFolder.Path() + "/lcdd.log");
	CLcdClient client(port);
	ASSERT_TRUE(client.Connected()) << server.Log();
	ASSERT_EQ(client.Send("hello").rfind("connect LCDproc", 0), 0u);
	for (const char* line :
	     {"screen_add s", "screen_set s -priority foreground -heartbeat off",
	      "widget_add s t title", "widget_set s t {Glowbar}", "widget_add s m string",
	      "widget_set s m 1 2 {Hello LCD}", "widget_add s h hbar"})
		ASSERT_EQ(client.Send(line), "success") << line;
	// A bar of 50 dots is ten full cells, which LCDd draws with the full block 0xFF.
	const bool tall = c.rows >= 4;
	ASSERT_EQ(client.Send(tall ? "widget_set s h 1 3 50" : "widget_set s h 12 2 50"), "success");

	const std::string blank(size_t(c.columns), ' ');
	const std::string title = "██ Glowbar " + blocks(c.columns - 11);
	std::string expected;
	if (tall)
		expected = title + "\n" + "Hello LCD" + std::string(size_t(c.columns - 9), ' ') + "\n" +
		           blocks(10) + std::string(size_t(c.columns - 10), ' ') + "\n" + blank + "\n";
	else
		expected = title + "\n" + "Hello LCD  " + blocks(10) +
		           std::string(size_t(c.columns - 21), ' ') + "\n";
	EXPECT_TRUE(wait_for([&] { return module.RenderText() == expected; }))
	    << module.RenderText() << server.Log();

	// A vertical bar instead: LCDd loads the bar characters of one kind at a time. 12 dots are
	// a full cell and the custom character of four rows above it.
	ASSERT_EQ(client.Send("widget_del s h"), "success");
	ASSERT_EQ(client.Send("widget_add s v vbar"), "success");
	ASSERT_EQ(client.Send("widget_set s v " + std::to_string(c.columns) + " " +
	                      std::to_string(c.rows) + " 12"),
	          "success");
	std::vector<std::string> rows;
	if (tall)
		rows = {title, "Hello LCD" + std::string(size_t(c.columns - 9), ' '), blank, blank};
	else
		rows = {title, "Hello LCD" + std::string(size_t(c.columns - 9), ' ')};
	const auto last_cell = [&](std::string& row, const std::string& cell) {
		// Every cell before the last is one byte here but in the title, which is all blocks.
		if (row == title)
			row = "██ Glowbar " + blocks(c.columns - 12) + cell;
		else
			row = row.substr(0, size_t(c.columns - 1)) + cell;
	};
	last_cell(rows[size_t(c.rows - 1)], "█");
	last_cell(rows[size_t(c.rows - 2)], "④");
	std::string withVerticalBar;
	for (const std::string& row : rows)
		withVerticalBar += row + "\n";
	EXPECT_TRUE(wait_for([&] { return module.RenderText() == withVerticalBar; }))
	    << module.RenderText() << server.Log();

	EXPECT_TRUE(server.Running()) << server.Log();
	const module_stats stats = module.Stats();
	EXPECT_EQ(stats.unknown, 0u);
	EXPECT_EQ(stats.cut, 0u);
	EXPECT_EQ(stats.out_of_range, 0u);
	EXPECT_GT(stats.screen_updates, 1u);
}

INSTANTIATE_TEST_SUITE_P(TypesAndSizes, LcddTest,
                         testing::Values(lcdd_case{"lcd", ModuleModel::Lcd, 20, 4},
                                         lcdd_case{"lkd", ModuleModel::Lkd, 20, 4},
                                         lcdd_case{"lcd", ModuleModel::Lcd, 40, 2},
                                         lcdd_case{"lkd", ModuleModel::Lkd, 40, 2}),
                         [](const auto& info) {
	                         return std::string(info.param.type) + "_" +
	                                std::to_string(info.param.columns) + "x" +
	                                std::to_string(info.param.rows);
                         });

} // namespace
