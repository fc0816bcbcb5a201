// SPDX-License-Identifier: GPL-2.0-or-later
// The LCDd display against Debian's LCDd, run by the test with its text driver at 16x2, whose
// frames land in its log: the size comes from LCDd, titles of any make arrive as text, and a
// server that is not there yet, or goes away, is connected again.

#include <addon/display/LcddAddress.h>
#include <addon/display/LcddConnection.h>
#include <addon/display/LcddDisplay.h>

#include <tests/harness/LcddServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/WaitFor.h>

#include <Errors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table below. host and port are compared only when status is B_OK, so the refused
// names carry "" and 0 there as fillers.
struct address_case
{
	const char* name;
	status_t status;
	const char* host;
	uint16 port;
};

TEST(LcddAddress, NamesGiveHostAndPort)
{
	// A name without a port gets 13666. An IPv6 host needs brackets, since its own colons would
	// hide where the port starts: "[::1]:7" gives host "::1" and port 7, while a bare "::1" is
	// refused. Brackets around a host name are refused too. Ports run from 1 to 65535, so 0 and
	// 65536 both fail, as do an empty port and trailing letters.
	const address_case cases[] = {
	    {"lcdproc", B_OK, "localhost", 13666},
	    {"lcdproc://127.0.0.1", B_OK, "127.0.0.1", 13666},
	    {"lcdproc://127.0.0.1:13667", B_OK, "127.0.0.1", 13667},
	    {"lcdproc://[::1]", B_OK, "::1", 13666},
	    {"lcdproc://[::1]:7", B_OK, "::1", 7},
	    {"lcdproc://lcd-box.example.org:65535", B_OK, "lcd-box.example.org", 65535},
	    {"lcdproc://", B_BAD_VALUE, "", 0},
	    {"lcdproc://:13666", B_BAD_VALUE, "", 0},
	    {"lcdproc://::1", B_BAD_VALUE, "", 0},
	    {"lcdproc://[::1", B_BAD_VALUE, "", 0},
	    {"lcdproc://[localhost]", B_BAD_VALUE, "", 0},
	    {"lcdproc://host:0", B_BAD_VALUE, "", 0},
	    {"lcdproc://host:65536", B_BAD_VALUE, "", 0},
	    {"lcdproc://host:12a", B_BAD_VALUE, "", 0},
	    {"lcdproc://host:", B_BAD_VALUE, "", 0},
	    {"lcdproc://host/x", B_BAD_VALUE, "", 0},
	    {"lcdproc://a b", B_BAD_VALUE, "", 0},
	    {"lcdproc://a;rm", B_BAD_VALUE, "", 0},
	    {"serial1", B_BAD_VALUE, "", 0},
	};
	for (const address_case& c : cases) {
		// A fresh address for each case, so that no host or port left by an earlier name can
		// satisfy a later one.
		lcdd_address address;
		EXPECT_EQ(parse_lcdd_address(c.name, &address), c.status) << c.name;
		if (c.status != B_OK)
			continue;
		EXPECT_EQ(address.host, c.host) << c.name;
		EXPECT_EQ(address.port, c.port) << c.name;
	}
	EXPECT_TRUE(is_lcdd_port_name("lcdproc"));
	EXPECT_TRUE(is_lcdd_port_name("lcdproc://x"));
	EXPECT_FALSE(is_lcdd_port_name("lcdprocx"));
	EXPECT_FALSE(is_lcdd_port_name("/dev/ttyUSB0"));
	// The way back to text restores the brackets around an IPv6 host, which keeps the port's colon
	// distinguishable.
	EXPECT_EQ(lcdd_address_text({"::1", 13667}), "[::1]:13667");
	EXPECT_EQ(lcdd_address_text({"localhost", 13666}), "localhost:13666");
}

TEST(LcddGreeting, GivesVersionSizeAndCells)
{
	lcdd_server server;
	ASSERT_TRUE(parse_lcdd_greeting(
	    "connect LCDproc 0.5.9 protocol 0.3 lcd wid 20 hgt 4 cellwid 5 cellhgt 8", &server));
	EXPECT_EQ(server.version, "0.5.9");
	EXPECT_EQ(server.protocol, "0.3");
	EXPECT_EQ(server.columns, 20);
	EXPECT_EQ(server.rows, 4);
	EXPECT_EQ(server.cellWidth, 5);
	EXPECT_EQ(server.cellHeight, 8);
	// A greeting is refused when its width is not a number, when the width is missing, or when the
	// line is something else or empty.
	for (const char* line : {"huh? bad", "connect LCDproc 0.5.9 protocol 0.3 lcd wid x hgt 4",
	                         "connect LCDproc 0.5.9 protocol 0.3 lcd hgt 4", ""})
		EXPECT_FALSE(parse_lcdd_greeting(line, &server)) << line;
}

class LcddDisplayTest : public testing::Test
{
protected:
	// A skip in SetUp keeps the test's body from running, so machines without LCDd report these
	// tests as skipped, not failed.
	void SetUp() override
	{
		if (lcdd_driver_folder().empty())
			GTEST_SKIP() << "LCDd (Debian package lcdproc, ./glowbar deps) is not installed";
	}

	std::vector<std::string> Frame() const { return fServer.TextFrame(16, 2); }

	// Declared before fServer, which takes its path: members are built in this order and destroyed
	// in reverse, so the folder outlives the server using it.
	CTemporaryFolder fFolder;
	CLcddServer fServer{fFolder.Path(), "text", "Size=16x2\n"};
};

TEST_F(LcddDisplayTest, DrawsInTheSizeAndCellsLcddReports)
{
	ASSERT_TRUE(fServer.Start()) << fServer.Log();
	CLcddDisplay display;
	ASSERT_EQ(display.Init(fServer.PortName().c_str()), B_OK);
	int32 columns = 0, rows = 0;
	ASSERT_TRUE(display.OwnSize(&columns, &rows));
	EXPECT_EQ(columns, 16);
	EXPECT_EQ(rows, 2);
	EXPECT_EQ(display.PixelRowsPerCell(), 8);
	lcdd_server server;
	ASSERT_TRUE(display.Server(&server));
	// rfind with position 0 matches only at the start, so this asks whether the version begins
	// with "0.".
	EXPECT_EQ(server.version.rfind("0.", 0), 0u) << server.version;

	// A title over one row of bars in the first two columns. The text driver draws a bar cell
	// as '|' from half a cell of the whole display's height on, so these stay in one row.
	const std::string title = display.ShownText("Glowbar", 16);
	display.DrawTextRow(title.c_str(), 0, 16);
	// Lengths count pixel rows, 8 to a cell here. 5 and 3 both fit in the single text row given to
	// the bars, so each shows as one '|' under the title.
	std::vector<int32> lengths(16, 0);
	lengths[0] = 5;
	lengths[1] = 3;
	display.DrawBars(lengths.data(), 16, 1, 1);
	const std::vector<std::string> expected = {"Glowbar         ", "||              "};
	EXPECT_TRUE(wait_for([&] { return Frame() == expected; })) << fServer.Log();
	EXPECT_TRUE(wait_for([&] { return display.Stats().shown; }));

	// Only what changed goes out: the same frame again sends nothing.
	const uint64 sent = display.Stats().commands;
	display.DrawTextRow(title.c_str(), 0, 16);
	display.DrawBars(lengths.data(), 16, 1, 1);
	EXPECT_EQ(display.Stats().commands, sent);
	// One more column going from 0 to 1 must cost exactly one command; the two unchanged bars add
	// none.
	lengths[2] = 1;
	display.DrawBars(lengths.data(), 16, 1, 1);
	EXPECT_EQ(display.Stats().commands, sent + 1);
	EXPECT_EQ(display.Stats().errors, 0u);
}

TEST_F(LcddDisplayTest, NoTitleBecomesACommand)
{
	ASSERT_TRUE(fServer.Start()) << fServer.Log();
	CLcddDisplay display;
	ASSERT_EQ(display.Init(fServer.PortName().c_str()), B_OK);
	std::vector<std::string> titles = hostile_titles();
	// The explicit length of 28 keeps the text after the NUL; built from the bare literal, the
	// string would end at "nul".
	for (const std::string& more :
	     {std::string("nul\0widget_del glowbar title", 28), std::string("\xFE\xFE command byte"),
	      std::string(2048, '"') + "x", std::string(1024, '\\') + "\n" + std::string(1024, '{')})
		titles.push_back(more);
	for (const std::string& title : titles) {
		const std::string cells = display.ShownText(title, 16);
		display.DrawTextRow(cells.c_str(), 0, 16);
		// The frame's rows are 16 characters wide, so a shorter title is padded with blanks before
		// comparing.
		std::string row = cells;
		row.resize(16, ' ');
		EXPECT_TRUE(wait_for([&] {
			const std::vector<std::string> frame = Frame();
			return !frame.empty() && frame[0] == row;
		})) << "title '"
		    << title.substr(0, 40) << "'\n"
		    << fServer.Log().substr(0, 2000);
	}
	EXPECT_EQ(display.Stats().errors, 0u);
	const std::string log = fServer.Log();
	// LCDd's complaints would land in its log, so their absence shows that no part of a title was
	// taken for a command of its own.
	for (const char* complaint : {"huh", "Invalid command", "Could not parse"})
		EXPECT_EQ(log.find(complaint), std::string::npos) << complaint;
	EXPECT_TRUE(fServer.Running());
}

TEST_F(LcddDisplayTest, AHungLcddNeitherBlocksTheDrawingNorGrowsAQueue)
{
	ASSERT_TRUE(fServer.Start()) << fServer.Log();
	CLcddDisplay display;
	ASSERT_EQ(display.Init(fServer.PortName().c_str()), B_OK);
	fServer.Pause();
	// Frames as fast as they come, each changing every bar, until the socket is full and
	// nothing more is queued.
	std::vector<int32> lengths(16, 0);
	// unchanged counts frames in a row that added no command, and any new command sets it back to
	// 0. A run of 1000 therefore means the queue has stopped growing; the timeout ends the loop if
	// it never does.
	uint64 queued = 0;
	int32 frames = 0;
	int32 unchanged = 0;
	const bigtime_t start = system_time();
	while (unchanged < 1000 && system_time() - start < kGenerousTimeout) {
		// Steps each length through 0 to 16, the full height of two 8-pixel rows, then back to 0,
		// so every bar differs from the frame before.
		for (int32& length : lengths)
			length = (length + 1) % 17;
		display.DrawBars(lengths.data(), 16, 0, 2);
		frames++;
		const uint64 now = display.Stats().commands;
		unchanged = now == queued ? unchanged + 1 : 0;
		queued = now;
	}
	EXPECT_EQ(unchanged, 1000) << frames << " frames, " << queued << " commands";
	RecordProperty("commands_before_the_socket_was_full", std::to_string(queued));
	fServer.Resume();

	// The newest state reaches LCDd once it reads again.
	const std::vector<int32> full(16, 16);
	const std::vector<std::string> expected(2, std::string(16, '|'));
	// Draws again at each poll, because a frame drawn while the socket is full may not have been
	// queued.
	EXPECT_TRUE(wait_for([&] {
		display.DrawBars(full.data(), 16, 0, 2);
		return Frame() == expected;
	})) << fServer.Log().substr(0, 2000);
	EXPECT_EQ(display.Stats().errors, 0u);
	// The same connection all along: LCDd took up where it stopped.
	EXPECT_EQ(display.Stats().connections, 1u);
}

TEST_F(LcddDisplayTest, ConnectsWhenLcddComesAndAgainWhenItComesBack)
{
	CLcddDisplay display;
	// No server runs yet, so Init fails, and Reopen reports the same status until one does.
	const status_t status = display.Init(fServer.PortName().c_str());
	EXPECT_STREQ(status_text(status), "Connection refused");
	EXPECT_TRUE(display.Gone());
	EXPECT_EQ(display.Reopen(), status);

	const std::vector<int32> full(16, 16);
	for (int run = 0; run < 2; run++) {
		ASSERT_TRUE(fServer.Start()) << fServer.Log();
		// In the second run neither Init nor Reopen has been called since the server died: the
		// display must find the new server by itself.
		ASSERT_TRUE(wait_for([&] { return !display.Gone(); })) << "run " << run;
		EXPECT_EQ(display.Reopen(), B_OK);
		const std::vector<std::string> expected(2, std::string(16, '|'));
		EXPECT_TRUE(wait_for([&] {
			display.DrawBars(full.data(), 16, 0, 2);
			return Frame() == expected;
		})) << fServer.Log();
		// SIGKILL cannot be caught, so LCDd gets no chance to say goodbye and the display has to
		// notice the loss itself.
		fServer.Stop(SIGKILL);
		EXPECT_TRUE(wait_for([&] { return display.Gone(); }));
		// What is drawn meanwhile is dropped, without waiting.
		display.DrawBars(full.data(), 16, 0, 2);
	}
	// One connection for each run of the server; the refused attempts at the start are not
	// counted.
	EXPECT_EQ(display.Stats().connections, 2u);
}

} // namespace
