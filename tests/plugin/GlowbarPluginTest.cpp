// SPDX-License-Identifier: GPL-2.0-or-later
// The add-on as the player sees it: loaded with dlopen, talking to a pseudo-terminal LCD.

#include <settings/GlowbarSettings.h>
#include <tests/harness/AddOnFixture.h>
#include <tests/harness/WaitFor.h>

#include <Errors.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono;
using Bytes = std::vector<uint8_t>;

constexpr double kSlackUs = 10000;
const Bytes kFrameStart = {0xFE, 0x3D, 0x01}; // the bar of column 0

int count_bytes(const Bytes& bytes, const Bytes& needle)
{
	int count = 0;
	for (long at = find_bytes(bytes, needle); at >= 0; at = find_bytes(bytes, needle, at + 1))
		count++;
	return count;
}

// The pause a bar frame of `width` columns needs at `bps`: 4 bytes a column, 10 bits a byte.
double bar_frame_us(int width, int bps)
{
	return width * 4 * 10 * 1e6 / bps + kSlackUs;
}

class GlowbarPluginTest : public CAddOnTest
{
protected:
	// Mean time between frame starts over `frames` frames, measured at the line.
	double MeasureFrameIntervalUs(int frames)
	{
		fPort.Forget();
		EXPECT_TRUE(fPort.WaitFor(
		    [&](const Bytes& bytes) { return count_bytes(bytes, kFrameStart) > frames; },
		    seconds(30)));
		const auto starts = bar_frame_starts(fPort.Received());
		if (starts.size() < 2)
			return 0;
		const auto span = duration_cast<microseconds>(starts.back() - starts.front()).count();
		return static_cast<double>(span) / static_cast<double>(starts.size() - 1);
	}

	// Changes the line's speed and returns once every frame still to come is paced by it: the
	// frame drawn just before the change still pauses for the old speed.
	void SetLineSpeed(speed_t speed)
	{
		termios line;
		ASSERT_EQ(tcgetattr(fPort.SlaveFd(), &line), 0);
		cfsetospeed(&line, speed);
		cfsetispeed(&line, speed);
		ASSERT_EQ(tcsetattr(fPort.SlaveFd(), TCSANOW, &line), 0);
		fPort.Forget();
		EXPECT_TRUE(fPort.WaitFor(
		    [&](const Bytes& bytes) { return count_bytes(bytes, kFrameStart) >= 2; }, seconds(30)));
	}
};

int open_fds_on(const std::string& path)
{
	int count = 0;
	for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
		std::error_code error;
		if (std::filesystem::read_symlink(entry.path(), error) == path)
			count++;
	}
	return count;
}

TEST_F(GlowbarPluginTest, EntryPointAndPlayerQueries)
{
	int32 version = 0;
	auto first = fAddOn.NewPlugin(&version);
	EXPECT_EQ(version, 1);
	auto second = fAddOn.NewPlugin();
	EXPECT_NE(first.get(), second.get());
	EXPECT_STREQ(first->fName, "Glowbar");
	EXPECT_EQ(first->fMenuName, first->fName);
	EXPECT_EQ(first->fReserved, 0);
	EXPECT_EQ(first->fReservedFlag, 0);
	EXPECT_EQ(first->GetFlags(), 1u);
	EXPECT_FALSE(first->Draw(nullptr));
	first->SongInfo(nullptr);
	for (bool question : {true, false}) {
		EXPECT_TRUE(first->About(question));
		EXPECT_TRUE(first->Prefs(question));
	}
	CTestFrame frame(1, 255);
	EXPECT_FALSE(first->Render(&frame.info)); // nothing to draw on before Init
}

TEST_F(GlowbarPluginTest, InitSendsTheStartUpSequenceThenLiveBars)
{
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(fPort.WaitForCount(kStartUpBytes.size()));
	const Bytes opening = fPort.Bytes();
	EXPECT_EQ(Bytes(opening.begin(), opening.begin() + kStartUpBytes.size()), kStartUpBytes);
	EXPECT_TRUE(WaitForBars(20, Bytes(20, 0)));

	CTestFrame frame(1, 255);
	EXPECT_TRUE(plugin->Render(&frame.info));
	EXPECT_TRUE(WaitForBars(20, Bytes(20, 16)));
	plugin->Cleanup();
}

TEST_F(GlowbarPluginTest, BarLengthsScaleLevelsToThePixelRows)
{
	struct Case
	{
		int height;
		Bytes lengths; // of levels 255, 128, 16, 15, 0
	};
	for (const Case& c : {Case{2, {16, 8, 1, 0, 0}}, Case{4, {32, 16, 2, 1, 0}}}) {
		SCOPED_TRACE(c.height);
		write_settings(40, c.height, "serial1", false);
		auto plugin = fAddOn.NewPlugin();
		ASSERT_TRUE(plugin->Init());
		CTestFrame frame(1, 0);
		const uint8 levels[] = {255, 128, 16, 15, 0};
		for (int band = 0; band < 5; band++)
			frame.Band(0, band) = levels[band];
		ASSERT_TRUE(plugin->Render(&frame.info));
		Bytes expected = c.lengths;
		expected.resize(40, 0);
		EXPECT_TRUE(WaitForBars(40, expected));
		plugin->Cleanup();
		fPort.Forget();
	}
}

// At the speed the settings give: the port is opened at it, and the frames follow it.
TEST_F(GlowbarPluginTest, FramesArePacedByTheirWholeCharactersOnTheLine)
{
	struct Case
	{
		int width, height;
		int32 bitsPerSecond;
		speed_t speed;
	};
	for (const Case& c :
	     {Case{20, 2, 19200, B19200}, Case{40, 2, 19200, B19200}, Case{40, 4, 19200, B19200},
	      Case{40, 2, 57600, B57600}, Case{20, 2, 115200, B115200}, Case{20, 2, 9600, B9600}}) {
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
		             std::to_string(c.bitsPerSecond));
		write_settings(c.width, c.height, "serial1", false, c.bitsPerSecond);
		auto plugin = fAddOn.NewPlugin();
		ASSERT_TRUE(plugin->Init());
		termios line;
		ASSERT_EQ(tcgetattr(fPort.SlaveFd(), &line), 0);
		EXPECT_EQ(cfgetospeed(&line), c.speed);
		const double interval = MeasureFrameIntervalUs(8);
		const double needed = bar_frame_us(c.width, c.bitsPerSecond);
		// Never faster than the line carries the frame; slower only by scheduling.
		EXPECT_GE(interval, needed * 0.97);
		EXPECT_LE(interval, needed * 3);
		plugin->Cleanup();
	}
}

TEST_F(GlowbarPluginTest, LineSpeedIsReadAnewAndZeroBitsPerSecondPacesAs19200)
{
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	SetLineSpeed(B9600);
	EXPECT_GE(MeasureFrameIntervalUs(5), bar_frame_us(20, 9600) * 0.97);
	SetLineSpeed(B0);
	const double interval = MeasureFrameIntervalUs(5);
	EXPECT_GE(interval, bar_frame_us(20, 19200) * 0.97);
	EXPECT_LE(interval, bar_frame_us(20, 19200) * 3);
	plugin->Cleanup();
}

TEST_F(GlowbarPluginTest, CleanupStopsDrawingBeforeItClearsAndInitRestartsWithoutReopening)
{
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(WaitForBars(20, Bytes(20, 0)));
	const int openedFds = open_fds_on(fPort.SlavePath());

	plugin->Cleanup();
	const Bytes clear = {0xFE, 0x58};
	// The clear comes last: the render thread has ended before it.
	EXPECT_TRUE(fPort.WaitFor([&](const Bytes& bytes) {
		return bytes.size() >= 2 && Bytes(bytes.end() - 2, bytes.end()) == clear;
	}));
	EXPECT_EQ(find_thread("LCDRenderThread"), B_NAME_NOT_FOUND);

	fPort.Forget();
	CTestFrame frame(1, 255);
	EXPECT_TRUE(plugin->Render(&frame.info)); // the display stays while stopped
	ASSERT_TRUE(plugin->Init());
	EXPECT_TRUE(WaitForBars(20, Bytes(20, 16))); // the levels were kept
	EXPECT_EQ(find_bytes(fPort.Bytes(), {0xFE, 0x44, 0xFE, 0x52}), -1);
	EXPECT_EQ(open_fds_on(fPort.SlavePath()), openedFds);
	plugin->Cleanup();
}

TEST_F(GlowbarPluginTest, SecondInitWithoutCleanupStartsNothingMore)
{
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(WaitForBars(20, Bytes(20, 0)));
	EXPECT_EQ(count_bytes(fPort.Bytes(), kStartUpBytes), 1);
	// Two render threads would halve the frame interval.
	EXPECT_GE(MeasureFrameIntervalUs(6), bar_frame_us(20, 19200) * 0.97);
	plugin->Cleanup();
}

TEST_F(GlowbarPluginTest, DeletionWithoutCleanupStopsClosesAndWritesTheSettings)
{
	auto plugin = fAddOn.NewPlugin();
	ASSERT_TRUE(plugin->Init());
	ASSERT_TRUE(WaitForBars(20, Bytes(20, 0)));
	EXPECT_EQ(open_fds_on(fPort.SlavePath()), 2); // the fixture's and the add-on's
	plugin.reset();
	EXPECT_EQ(open_fds_on(fPort.SlavePath()), 1);
	EXPECT_EQ(find_thread("LCDRenderThread"), B_NAME_NOT_FOUND);

	expect_settings_file(20, 2, "serial1", false);
}

TEST_F(GlowbarPluginTest, DeviceThatCannotBeOpenedIsReportedAndTheRenderThreadStillRuns)
{
	CTemporaryFolder folder;
	const std::string regularFile = folder.Path() + "/not-a-terminal";
	std::ofstream(regularFile).close();
	struct Case
	{
		std::string device;
		status_t reason;
	};
	for (const Case& c :
	     {Case{"no-such-port", B_ENTRY_NOT_FOUND}, Case{regularFile, B_NOT_A_TERMINAL}}) {
		SCOPED_TRACE(c.device);
		write_settings(20, 2, c.device.c_str(), false);
		auto plugin = fAddOn.NewPlugin();
		CStderrCapture capture;
		EXPECT_FALSE(plugin->Init());
		// Without a display the alert shows its title and text on standard error; the render
		// thread says that it looks for the module, before or after it.
		const std::string alert = "SerialError: Can't open serial device '" + c.device +
		                          "'\nReason: " + status_text(c.reason) + "\n";
		const std::string looking =
		    "Glowbar: no LCD on '" + c.device + "'; looking for it about once a second\n";
		EXPECT_TRUE(
		    wait_for([&] { return capture.SoFar().size() >= alert.size() + looking.size(); }));
		std::string text = capture.Text();
		const size_t at = text.find(looking);
		ASSERT_NE(at, std::string::npos) << text;
		EXPECT_EQ(text.erase(at, looking.size()), alert);
		EXPECT_GE(find_thread("LCDRenderThread"), 0);

		CTestFrame frame(1, 255);
		EXPECT_TRUE(plugin->Render(&frame.info));
		plugin->Cleanup();
		EXPECT_EQ(find_thread("LCDRenderThread"), B_NAME_NOT_FOUND);
		plugin.reset();
		EXPECT_EQ(std::filesystem::file_size(regularFile), 0u);

		expect_settings_file(20, 2, c.device, false); // the device that failed stays configured
	}
}

TEST_F(GlowbarPluginTest, DamagedSizesInTheSettingsFileFallBackToTwentyByTwo)
{
	// From 32 rows on, a full bar would be 254 dots long: 0xFE, the byte that starts a command.
	const std::pair<int, int> sizes[] = {{0, 0}, {-3, 0}, {77, 0}, {20, 5}, {20, 32}, {20, 127}};
	for (const auto& [width, height] : sizes) {
		SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
		write_settings(width, height, "serial1", false);
		auto plugin = fAddOn.NewPlugin();
		ASSERT_TRUE(plugin->Init());
		CTestFrame frame(1, 255);
		ASSERT_TRUE(plugin->Render(&frame.info));
		EXPECT_TRUE(WaitForBars(20, Bytes(20, 16)));
		plugin->Cleanup();
		const Bytes sent = fPort.Bytes();
		for (long at = find_bytes(sent, {0xFE, 0x3D}); at >= 0 && at + 3 < long(sent.size());
		     at = find_bytes(sent, {0xFE, 0x3D}, at + 1))
			EXPECT_LT(sent[at + 3], 0xFE) << "bar of column " << int(sent[at + 2]);
		fPort.Forget();
	}
}

} // namespace
