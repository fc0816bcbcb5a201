// SPDX-License-Identifier: GPL-2.0-or-later
// A module unplugged while the add-on runs, and plugged in again: an emulated module goes away
// and a new one comes back under the same name, as a USB adapter does on a replug.

#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ScreenText.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/TestPlayer.h>
#include <tests/harness/WaitFor.h>

#include <DeviceFolderForTests.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 2;
constexpr int kReplugs = 20;
const char* const kTitle = "Replugged";
const char* const kGoneLine = "Glowbar: no LCD on 'serial1'; looking for it about once a second\n";
const char* const kFoundLine = "Glowbar: found the LCD on 'serial1'\n";

size_t entries_in(const char* folder)
{
	size_t count = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
		count++;
	return count;
}

// Whether this process holds the device open.
bool holds_open(const std::string& device)
{
	for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
		std::error_code error;
		if (std::filesystem::read_symlink(entry.path(), error) == device)
			return true;
	}
	return false;
}

bool cell_is_full(const CModuleScreen& screen, int column, int row)
{
	for (uint8 dots : screen.DotsAt(column, row)) {
		if (dots != 0x1F)
			return false;
	}
	return true;
}

// Full bars in every bar row, and the title on the top row in title mode.
bool shows_the_music(const CModuleScreen& screen, bool title)
{
	for (int row = title ? 1 : 0; row < kRows; row++) {
		for (int column = 0; column < kColumns; column++) {
			if (!cell_is_full(screen, column, row))
				return false;
		}
	}
	if (!title)
		return true;
	const std::string text(kTitle);
	for (size_t i = 0; i < text.size(); i++) {
		if (screen.CodeAt(int(i), 0) != uint8(text[i]))
			return false;
	}
	return true;
}

std::unique_ptr<CModuleEmulator> plug_in()
{
	auto module = std::make_unique<CModuleEmulator>(kColumns, kRows);
	if (module->InitCheck() != B_OK || module->Publish("serial1") != B_OK)
		return nullptr;
	return module;
}

// A device folder of the test's own in place of /dev, where serial1's old meaning, ttyS0, is a
// terminal the add-on could open.
class CTestDevices
{
public:
	explicit CTestDevices(const CTestPort* ttyS0 = nullptr)
	{
		if (ttyS0 != nullptr)
			std::filesystem::create_symlink(ttyS0->SlavePath(), fFolder.Path() + "/ttyS0");
		set_serial_device_folder_for_tests(fFolder.Path().c_str());
	}
	~CTestDevices() { set_serial_device_folder_for_tests(nullptr); }
	CTestDevices(const CTestDevices&) = delete;
	CTestDevices& operator=(const CTestDevices&) = delete;

private:
	CTemporaryFolder fFolder;
};

class GlowbarReplugTest : public testing::TestWithParam<bool>
{
protected:
	void SetUp() override
	{
		fPlayer.Service().SetTitle(kTitle);
		write_settings(kColumns, kRows, "serial1", GetParam());
		fModule = plug_in();
		ASSERT_NE(fModule, nullptr);
		fPlugin = fAddOn.NewPlugin();
		ASSERT_TRUE(fPlugin->Init());
		// The player's frames, all bands full, all along.
		fFeeder = std::thread([this] {
			CTestFrame frame(2, 255);
			while (fPlaying) {
				fPlugin->Render(&frame.info);
				snooze(20000);
			}
		});
	}

	void TearDown() override
	{
		fPlaying = false;
		if (fFeeder.joinable())
			fFeeder.join();
		if (fPlugin)
			fPlugin->Cleanup();
		fPlugin.reset();
	}

	bool WaitForMusic(bigtime_t timeout = 10000000)
	{
		return wait_for([&] { return shows_the_music(fModule->Screen(), GetParam()); }, timeout);
	}

	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	// What serial1 would lead to while no module is published: never to be opened once the
	// module has been. The test holds it open itself.
	CTestPort fOtherDevice;
	CTestDevices fDevices{&fOtherDevice};
	CTestPlayer fPlayer;
	CLoadedAddOn fAddOn;
	std::unique_ptr<CModuleEmulator> fModule;
	std::unique_ptr<VisualizationPlugin> fPlugin;
	std::atomic<bool> fPlaying = true;
	std::thread fFeeder;
};

TEST_P(GlowbarReplugTest, TheMusicComesBackAfterEveryReplugWithoutAlertsOrLeaks)
{
	ASSERT_TRUE(WaitForMusic()) << render_text(fModule->Screen());
	const size_t descriptors = entries_in("/proc/self/fd");
	const size_t threads = entries_in("/proc/self/task");

	CStderrCapture errors;
	bigtime_t slowest = 0;
	for (int replug = 0; replug < kReplugs; replug++) {
		const std::string device = fModule->SlavePath();
		fModule.reset();
		// The add-on's next writes find the module gone, and it lets go of the port.
		ASSERT_TRUE(wait_for([&] { return !holds_open(device); })) << "replug " << replug;
		// The first times, away for longer than the add-on's look-outs are apart, so that it
		// looks while nothing is published under the name.
		const bigtime_t away = system_time() + (replug < 2 ? 1600000 : 0);
		// What opens the other device sends the start-up sequence to it.
		std::vector<uint8_t> reached;
		wait_for([&] {
			reached = fOtherDevice.ReadAvailable();
			return !reached.empty() || system_time() >= away;
		});
		EXPECT_EQ(reached, std::vector<uint8_t>()) << "replug " << replug;
		fModule = plug_in();
		ASSERT_NE(fModule, nullptr);
		const bigtime_t back = system_time();
		ASSERT_TRUE(WaitForMusic()) << "replug " << replug << ":\n"
		                            << render_text(fModule->Screen());
		slowest = std::max(slowest, system_time() - back);
		// The module was set up again, as on the first open.
		const CModuleScreen screen = fModule->Screen();
		EXPECT_EQ(screen.LoadedSet(), CModuleScreen::GlyphSet::WideVerticalBars);
		EXPECT_TRUE(screen.BacklightOn());
		EXPECT_FALSE(screen.AutoWrap());
	}
	// No alert: a line when the module goes and one when it is back, as a service's log has it.
	std::string said;
	for (int replug = 0; replug < kReplugs; replug++)
		said += std::string(kGoneLine) + kFoundLine;
	EXPECT_EQ(errors.Text(), said);
	EXPECT_EQ(fOtherDevice.ReadAvailable(), std::vector<uint8_t>());
	RecordProperty("slowest_return_us", std::to_string(slowest));
	EXPECT_EQ(entries_in("/proc/self/fd"), descriptors);
	EXPECT_EQ(entries_in("/proc/self/task"), threads);
}

TEST_P(GlowbarReplugTest, CleanupReturnsAtOnceWhileTheModuleIsAway)
{
	ASSERT_TRUE(WaitForMusic());
	const std::string device = fModule->SlavePath();
	fModule.reset();
	ASSERT_TRUE(wait_for([&] { return !holds_open(device); }));
	fPlaying = false;
	fFeeder.join();
	const bigtime_t start = system_time();
	fPlugin->Cleanup();
	// Not a look-out's second: Cleanup does not wait for a module that is not there.
	EXPECT_LT(system_time() - start, 500000);

	// It comes back on the next Init's frames only when plugged in again; Init reopens nothing.
	fModule = plug_in();
	ASSERT_NE(fModule, nullptr);
	ASSERT_TRUE(fPlugin->Init());
	CTestFrame frame(2, 255);
	EXPECT_TRUE(wait_for([&] {
		fPlugin->Render(&frame.info);
		return shows_the_music(fModule->Screen(), GetParam());
	}));
}

// The player started while the module is unplugged: the alert says so, and the module is looked
// for until it comes.
TEST(GlowbarAbsentModuleTest, AModuleAbsentAtStartIsStartedWhenItComes)
{
	CTemporaryFolder xdg{kXdgConfig | kXdgRuntime};
	CTestDevices noDevices;
	CTestPlayer player;
	CLoadedAddOn addOn;
	write_settings(kColumns, kRows, "serial1", false);
	std::unique_ptr<VisualizationPlugin> plugin = addOn.NewPlugin();
	CStderrCapture errors;
	plugin->Init();
	CTestFrame frame(2, 255);
	for (int i = 0; i < 30; i++) {
		plugin->Render(&frame.info);
		snooze(20000);
	}
	std::unique_ptr<CModuleEmulator> module = plug_in();
	ASSERT_NE(module, nullptr);
	EXPECT_TRUE(wait_for([&] {
		plugin->Render(&frame.info);
		return shows_the_music(module->Screen(), false);
	})) << render_text(module->Screen());
	EXPECT_EQ(module->Screen().LoadedSet(), CModuleScreen::GlyphSet::WideVerticalBars);
	plugin->Cleanup();
	plugin.reset();
	const std::string text = errors.Text();
	// One alert, at the start.
	const size_t alert = text.find("Can't open serial device 'serial1'");
	EXPECT_NE(alert, std::string::npos) << text;
	EXPECT_EQ(text.find("Can't open serial device", alert + 1), std::string::npos) << text;
	// That it is looked for, and that it was found, once each; the first may come before the
	// alert, which waits for the lock Init holds.
	const size_t gone = text.find(kGoneLine);
	ASSERT_NE(gone, std::string::npos) << text;
	EXPECT_EQ(text.find(kGoneLine, gone + 1), std::string::npos) << text;
	const size_t found = text.find(kFoundLine);
	ASSERT_NE(found, std::string::npos) << text;
	EXPECT_GT(found, gone) << text;
	EXPECT_EQ(text.find(kFoundLine, found + 1), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(BarsAndTitle, GlowbarReplugTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
	                         return info.param ? "WithTitle" : "Bars";
                         });

} // namespace
