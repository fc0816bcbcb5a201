// SPDX-License-Identifier: GPL-2.0-or-later
// LCDd, the LCDproc server (Debian package lcdproc), drives the emulator through its MtxOrb
// driver as it would drive a module: its own server on 127.0.0.1, a small client of its text
// protocol, and the emulated screen checked cell by cell.

#include <tests/harness/LcddServer.h>
#include <tests/harness/ScreenCells.h>
#include <tests/harness/TemporaryFolder.h>

#include <mtxorb/ModuleEmulator.h>

#include <gtest/gtest.h>

namespace {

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
		if (lcdd_driver_folder().empty())
			GTEST_SKIP() << "LCDd and its MtxOrb driver (Debian package lcdproc, ./glowbar deps) "
			                "are not installed";
	}

	std::string DriverSection(const std::string& device) const
	{
		const lcdd_case& c = GetParam();
		return "Device=" + device + "\nSize=" + std::to_string(c.columns) + "x" +
		       std::to_string(c.rows) + "\nType=" + c.type + "\nSpeed=19200\n";
	}

	CTemporaryFolder fFolder;
};

TEST_P(LcddTest, ScreensLookAsOnAModuleWithEveryCommandUnderstood)
{
	const lcdd_case& c = GetParam();
	CModuleEmulator module(c.columns, c.rows, 19200, c.model);
	ASSERT_EQ(module.InitCheck(), B_OK);
	CLcddServer server(fFolder.Path(), "MtxOrb", DriverSection(module.SlavePath()));
	ASSERT_TRUE(server.Start()) << server.Log();
	CLcdClient client(server.Port());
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
