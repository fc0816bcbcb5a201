// SPDX-License-Identifier: GPL-2.0-or-later
// lcd4linux (Debian package lcd4linux) drives the emulator through its MatrixOrbital driver as
// it would drive a module: a layout of its own with text, horizontal bars and a vertical bar,
// and the emulated screen checked cell by cell while it runs.

#include <tests/harness/ScreenCells.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/DriverProcess.h>

#include <mtxorb/ModuleEmulator.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const std::string kLcd4linux = "/usr/sbin/lcd4linux";

struct lcd4linux_case
{
	const char* model; // lcd4linux's name of the module
	ModuleModel family;
	int32 columns;
	int32 rows;
	// General purpose outputs beyond the module's that lcd4linux switches off at start (it
	// numbers them 1-8 on keypad models, which have six): the module ignores them.
	uint64 outputsBeyondTheModules;
};

// The title at the top left; a full bar of ten cells and a half one of six below it; a full
// vertical bar two rows high in column 20.
std::string configuration(const std::string& model, const std::string& port)
{
	return "Display Module {\n  Driver 'MatrixOrbital'\n  Model '" + model + "'\n  Port '" + port +
	       "'\n  Speed 19200\n  Contrast 160\n}\n"
	       "Widget Title {\n  class 'Text'\n  expression 'Glowbar'\n  width 10\n  align 'L'\n"
	       "  update 0\n}\n"
	       "Widget Full {\n  class 'Bar'\n  expression 100\n  min 0\n  max 100\n  length 10\n"
	       "  direction 'E'\n  update 200\n}\n"
	       "Widget Half {\n  class 'Bar'\n  expression 50\n  min 0\n  max 100\n  length 6\n"
	       "  direction 'E'\n  update 200\n}\n"
	       "Widget Level {\n  class 'Bar'\n  expression 100\n  min 0\n  max 100\n  length 2\n"
	       "  direction 'N'\n  update 200\n}\n"
	       "Layout Test {\n  Row1 {\n    Col1 'Title'\n    Col20 'Level'\n  }\n"
	       "  Row2 {\n    Col1 'Full'\n    Col12 'Half'\n  }\n}\n"
	       "Display 'Module'\nLayout 'Test'\n";
}

class Lcd4linuxTest : public testing::TestWithParam<lcd4linux_case>
{
protected:
	void SetUp() override
	{
		if (access(kLcd4linux.c_str(), X_OK) != 0)
			GTEST_SKIP() << "lcd4linux (Debian package lcd4linux, ./glowbar deps) is not "
			                "installed";
	}

	CTemporaryFolder fFolder;
};

TEST_P(Lcd4linuxTest, ScreensLookAsOnAModuleWithEveryCommandUnderstood)
{
	const lcd4linux_case& c = GetParam();
	CModuleEmulator module(c.columns, c.rows, 19200, c.family);
	ASSERT_EQ(module.InitCheck(), B_OK);
	const std::string settings = write_configuration(fFolder.Path() + "/lcd4linux.conf",
	                                                 configuration(c.model, module.SlavePath()));
	CDriverProcess driver(kLcd4linux,
	                      {"-F", "-q", "-f", settings, "-p", fFolder.Path() + "/lcd4linux.pid"},
	                      fFolder.Path() + "/lcd4linux.log");

	// After its own greeting, lcd4linux clears the screen and shows the layout. Its bars draw
	// every full cell with the font's block 0xFF.
	const auto padded = [&](const std::string& row, int32 cells) {
		return row + std::string(size_t(c.columns - cells), ' ') + "\n";
	};
	std::string expected =
	    padded("Glowbar" + std::string(12, ' ') + blocks(1), 20) +
	    padded(blocks(10) + " " + blocks(3) + std::string(5, ' ') + blocks(1), 20);
	for (int32 row = 2; row < c.rows; row++)
		expected += padded("", 0);
	EXPECT_TRUE(wait_for([&] { return module.RenderText() == expected; }))
	    << module.RenderText() << driver.Log();

	EXPECT_TRUE(driver.Running()) << driver.Log();
	const module_stats stats = module.Stats();
	EXPECT_EQ(stats.unknown, 0u);
	EXPECT_EQ(stats.cut, 0u);
	EXPECT_EQ(stats.out_of_range, c.outputsBeyondTheModules);
}

INSTANTIATE_TEST_SUITE_P(Models, Lcd4linuxTest,
                         testing::Values(lcd4linux_case{"LCD2041", ModuleModel::Lcd, 20, 4, 0},
                                         lcd4linux_case{"LK204-25", ModuleModel::Lkd, 20, 4, 2},
                                         lcd4linux_case{"VFD2041", ModuleModel::Vfd, 20, 4, 0},
                                         lcd4linux_case{"LCD4021", ModuleModel::Lcd, 40, 2, 0}),
                         [](const auto& info) {
	                         std::string name = info.param.model;
	                         std::erase(name, '-');
	                         return name;
                         });

} // namespace
