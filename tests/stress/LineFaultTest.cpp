// SPDX-License-Identifier: GPL-2.0-or-later
// Faults on the serial line while the add-on runs: the module unplugged (its pseudo-terminal's
// other end closed) and a module that stops taking bytes, as one holding CTS low does.

#include <mtxorb/ModuleEmulator.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>
#include <SerialPort.h>

#include <termios.h>
#include <time.h>

#include <algorithm>
#include <optional>

namespace {

bigtime_t process_cpu_time()
{
	timespec used;
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
	return bigtime_t(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
}

class LineFaultTest : public testing::Test
{
protected:
	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CLoadedAddOn fAddOn;
};

TEST_F(LineFaultTest, UnpluggedModuleNeitherCrashesNorSpinsAndAnotherDeviceWorks)
{
	std::optional<CModuleEmulator> module(std::in_place, 20, 2);
	ASSERT_EQ(module->InitCheck(), B_OK);
	ASSERT_EQ(module->Publish("serial1"), B_OK);
	write_settings(20, 2, "serial1", false);
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(wait_for([&] { return module->Stats().frames > 0; }));

	module.reset();

	// Keep playing for a while: a loop that retried the dead line at once would use a core.
	CTestFrame frame(2, 0);
	const bigtime_t wallStart = system_time();
	const bigtime_t cpuStart = process_cpu_time();
	for (int i = 0; system_time() - wallStart < 2000000; i++) {
		frame.bands[0] = uint8(i * 13);
		EXPECT_TRUE(plugin->Render(&frame.info));
		snooze(16667);
	}
	const double cpuShare =
	    double(process_cpu_time() - cpuStart) / double(system_time() - wallStart);
	RecordProperty("cpu_percent_after_unplug", int(cpuShare * 100));
	EXPECT_LT(cpuShare, 0.5) << "the process kept " << cpuShare * 100 << "% of a core busy";

	const bigtime_t cleanupStart = system_time();
	plugin->Cleanup();
	EXPECT_LT(system_time() - cleanupStart, 5000000);
	plugin.reset();

	CModuleEmulator replacement(20, 2);
	ASSERT_EQ(replacement.InitCheck(), B_OK);
	ASSERT_EQ(replacement.Publish("lcd2"), B_OK);
	write_settings(20, 2, "lcd2", false);
	plugin = fAddOn.NewPlugin();
	EXPECT_TRUE(plugin->Init());
	EXPECT_TRUE(wait_for([&] { return replacement.Stats().frames > 0; }));
	plugin->Cleanup();
}

TEST_F(LineFaultTest, StalledModuleNeverHoldsRenderLongerThanTheWriteBound)
{
	CTestPort port("serial1");
	write_settings(40, 4, "serial1", false);
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(port.WaitFor(
	    [](const std::vector<uint8_t>& bytes) { return last_bar_frame(bytes, 40).has_value(); }));

	// Stopping the terminal's output makes every write wait, as a full UART buffer does.
	ASSERT_EQ(tcflow(port.SlaveFd(), TCOOFF), 0);
	CTestFrame frame(2, 0);
	bigtime_t longest = 0;
	int rendered = 0;
	const bigtime_t start = system_time();
	while (system_time() - start < 2000000) {
		frame.bands[0] = uint8(rendered * 7);
		const bigtime_t before = system_time();
		EXPECT_TRUE(plugin->Render(&frame.info));
		longest = std::max(longest, system_time() - before);
		rendered++;
		snooze(16667);
	}
	// The bound plus a generous allowance for a loaded machine; the player's frames kept
	// coming all the time.
	RecordProperty("longest_render_us", int(longest));
	EXPECT_LT(longest, kSerialWriteBound + 200000);
	EXPECT_GT(rendered, 2000000 / 16667 / 2);

	// The line moves again: whole frames follow.
	ASSERT_EQ(tcflow(port.SlaveFd(), TCOON), 0);
	port.Forget();
	CTestFrame full(1, 255);
	plugin->Render(&full.info);
	EXPECT_TRUE(port.WaitFor([](const std::vector<uint8_t>& bytes) {
		const auto bars = last_bar_frame(bytes, 40);
		return bars.has_value() && (*bars)[0] == 32;
	}));
	const bigtime_t cleanupStart = system_time();
	plugin->Cleanup();
	EXPECT_LT(system_time() - cleanupStart, 5000000);
}

} // namespace
