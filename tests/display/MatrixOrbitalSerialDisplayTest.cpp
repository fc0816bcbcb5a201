// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/display/MatrixOrbitalSerialDisplay.h>

#include <addon/display/LineTiming.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/TestPort.h>

#include <gtest/gtest.h>

#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text_bytes(const std::string& text)
{
	return Bytes(text.begin(), text.end());
}

class MatrixOrbitalSerialDisplayTest : public testing::Test
{
protected:
	CTemporaryFolder fXdg{kXdgConfig | kXdgRuntime};
	CTestPort fPort{"serial1"};
	CMatrixOrbitalSerialDisplay fDisplay;
};

TEST(MatrixOrbitalSerialDisplay, NewDisplayHasNoPortAndIgnoresCommands)
{
	CMatrixOrbitalSerialDisplay display;
	EXPECT_EQ(display.InitCheck(), B_NO_INIT);
	EXPECT_EQ(display.Port(), nullptr);
	display.Clear();
	display.DisplayString("anything");
	display.DrawVerticalBar(0, 5);
}

TEST_F(MatrixOrbitalSerialDisplayTest, OpensAndConfiguresThePortFor19200Baud8N1WithHardwareFlow)
{
	ASSERT_EQ(fDisplay.Init("serial1"), B_OK);
	EXPECT_EQ(fDisplay.InitCheck(), B_OK);
	ASSERT_NE(fDisplay.Port(), nullptr);
	EXPECT_EQ(fDisplay.Port()->DataRate(), B_19200_BPS);

	termios line;
	ASSERT_EQ(tcgetattr(fPort.SlaveFd(), &line), 0);
	EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B19200));
	EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
	EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);
	EXPECT_NE(line.c_cflag & CRTSCTS, 0u);
	EXPECT_EQ(bits_per_character(*fDisplay.Port()), 10);
}

TEST_F(MatrixOrbitalSerialDisplayTest, OpensByIndexInTheDeviceList)
{
	// The ports folder's entries come first in the list, and this one holds only serial1.
	ASSERT_EQ(fDisplay.Init(int32(0)), B_OK);
	fDisplay.Home();
	EXPECT_TRUE(fPort.WaitForCount(2));
	EXPECT_EQ(fPort.Bytes(), (Bytes{0xFE, 0x48}));

	CMatrixOrbitalSerialDisplay beyond;
	EXPECT_LT(beyond.Init(int32(100000)), 0);
}

TEST_F(MatrixOrbitalSerialDisplayTest, UnopenableDeviceKeepsTheOpenErrorAndIgnoresCommands)
{
	const status_t status = fDisplay.Init("no-such-port");
	EXPECT_LT(status, 0);
	EXPECT_EQ(fDisplay.InitCheck(), status);
	fDisplay.Clear();
	fDisplay.DrawVerticalBar(3, 8);
	fDisplay.Write("abc", 3);
	EXPECT_EQ(fDisplay.TakeBytesSent(), 0); // nothing reached a line
}

TEST_F(MatrixOrbitalSerialDisplayTest, EveryOperationSendsItsCommandBytes)
{
	ASSERT_EQ(fDisplay.Init("serial1"), B_OK);
	struct Case
	{
		const char* name;
		std::function<void(ISerialDisplay&)> operation;
		Bytes wire;
	};
	const std::vector<Case> cases = {
	    {"AutoWrap(true)", [](ISerialDisplay& d) { d.AutoWrap(true); }, {0xFE, 0x43}},
	    {"AutoWrap(false)", [](ISerialDisplay& d) { d.AutoWrap(false); }, {0xFE, 0x44}},
	    {"AutoScroll(true)", [](ISerialDisplay& d) { d.AutoScroll(true); }, {0xFE, 0x51}},
	    {"AutoScroll(false)", [](ISerialDisplay& d) { d.AutoScroll(false); }, {0xFE, 0x52}},
	    {"Backlight(true)", [](ISerialDisplay& d) { d.Backlight(true); }, {0xFE, 0x42, 0x00}},
	    {"Backlight(false)", [](ISerialDisplay& d) { d.Backlight(false); }, {0xFE, 0x46}},
	    {"Clear", [](ISerialDisplay& d) { d.Clear(); }, {0xFE, 0x58}},
	    {"Home", [](ISerialDisplay& d) { d.Home(); }, {0xFE, 0x48}},
	    {"Cursor(false, false)",
	     [](ISerialDisplay& d) { d.Cursor(false, false); },
	     {0xFE, 0x4B, 0xFE, 0x54}},
	    {"Cursor(true, true)",
	     [](ISerialDisplay& d) { d.Cursor(true, true); },
	     {0xFE, 0x4A, 0xFE, 0x53}},
	    {"CursorTo(0, 0)", [](ISerialDisplay& d) { d.CursorTo(0, 0); }, {0xFE, 0x47, 0x01, 0x01}},
	    {"CursorTo(19, 3)", [](ISerialDisplay& d) { d.CursorTo(19, 3); }, {0xFE, 0x47, 0x14, 0x04}},
	    {"InitHorizontalBarGraph",
	     [](ISerialDisplay& d) { d.InitHorizontalBarGraph(); },
	     {0xFE, 0x68}},
	    {"InitVerticalBarGraph", [](ISerialDisplay& d) { d.InitVerticalBarGraph(); }, {0xFE, 0x76}},
	    {"InitThinVerticalBarGraph",
	     [](ISerialDisplay& d) { d.InitThinVerticalBarGraph(); },
	     {0xFE, 0x73}},
	    {"DrawVerticalBar(0, 16)",
	     [](ISerialDisplay& d) { d.DrawVerticalBar(0, 16); },
	     {0xFE, 0x3D, 0x01, 0x10}},
	    {"DrawVerticalBar(39, 0)",
	     [](ISerialDisplay& d) { d.DrawVerticalBar(39, 0); },
	     {0xFE, 0x3D, 0x28, 0x00}},
	    {"DrawHorizontalBar(2, 1, true, 7)",
	     [](ISerialDisplay& d) { d.DrawHorizontalBar(2, 1, true, 7); },
	     {0xFE, 0x7C, 0x03, 0x02, 0x01, 0x07}},
	    {"DrawHorizontalBar(0, 0, false, 100)",
	     [](ISerialDisplay& d) { d.DrawHorizontalBar(0, 0, false, 100); },
	     {0xFE, 0x7C, 0x01, 0x01, 0x00, 0x64}},
	    {"DisplayString(text)",
	     [](ISerialDisplay& d) { d.DisplayString("Hi\n"); },
	     {'H', 'i', '\n'}},
	    {"DisplayString(empty)", [](ISerialDisplay& d) { d.DisplayString(""); }, {}},
	    {"DisplayString(text, 2, 1)",
	     [](ISerialDisplay& d) { d.DisplayString("abcde", 2, 1); },
	     {0xFE, 0x47, 0x03, 0x02, 'a', 'b', 'c', 'd', 'e'}},
	    {"DisplayString(text, 2, 1, 3)",
	     [](ISerialDisplay& d) { d.DisplayString("abcde", 2, 1, 3); },
	     {0xFE, 0x47, 0x03, 0x02, 'a', 'b', 'c'}},
	    {"DisplayString(text, 2, 1, 10)",
	     [](ISerialDisplay& d) { d.DisplayString("abcde", 2, 1, 10); },
	     {0xFE, 0x47, 0x03, 0x02, 'a', 'b', 'c', 'd', 'e'}},
	    {"DisplayString(text, 2, 1, 0)",
	     [](ISerialDisplay& d) { d.DisplayString("abcde", 2, 1, 0); },
	     {0xFE, 0x47, 0x03, 0x02}},
	    {"DisplayString(text, 0, 0, -1)",
	     [](ISerialDisplay& d) { d.DisplayString("abcde", 0, 0, -1); },
	     {0xFE, 0x47, 0x01, 0x01}},
	    {"DisplayString(200 characters, 0, 0, 20)",
	     [](ISerialDisplay& d) { d.DisplayString(std::string(200, 'z').c_str(), 0, 0, 20); },
	     [] {
		     Bytes wire = {0xFE, 0x47, 0x01, 0x01};
		     wire.insert(wire.end(), 20, 'z');
		     return wire;
	     }()},
	    {"Write with NUL and 0xFE",
	     [](ISerialDisplay& d) { d.Write("\0\xFE\x07", 3); },
	     {0x00, 0xFE, 0x07}},
	};

	Bytes expected;
	std::vector<size_t> starts;
	for (const Case& c : cases) {
		starts.push_back(expected.size());
		c.operation(fDisplay);
		expected.insert(expected.end(), c.wire.begin(), c.wire.end());
	}
	// A marker at the end shows that nothing more was sent in between.
	fDisplay.DisplayString("END");
	const Bytes end = text_bytes("END");
	expected.insert(expected.end(), end.begin(), end.end());
	ASSERT_TRUE(fPort.WaitForCount(expected.size()));
	EXPECT_EQ(fDisplay.TakeBytesSent(), static_cast<int64>(expected.size()));
	EXPECT_EQ(fDisplay.TakeBytesSent(), 0);

	const Bytes received = fPort.Bytes();
	ASSERT_EQ(received.size(), expected.size());
	for (size_t i = 0; i < cases.size(); i++) {
		SCOPED_TRACE(cases[i].name);
		const Bytes sent(received.begin() + starts[i],
		                 received.begin() + starts[i] + cases[i].wire.size());
		EXPECT_EQ(sent, cases[i].wire);
	}
}

TEST(MatrixOrbitalSerialDisplay, AModuleThatGoesAwayIsLetGoAndTakenBackUnderItsName)
{
	// A name only the ports folder has: serial1 would fall back to /dev/ttyS0 while it is away.
	CTemporaryFolder xdg{kXdgConfig | kXdgRuntime};
	auto module = std::make_unique<CTestPort>("lcd");
	CMatrixOrbitalSerialDisplay display;
	ASSERT_EQ(display.Init("lcd"), B_OK);
	display.Clear();
	ASSERT_TRUE(module->WaitForCount(2));
	EXPECT_EQ(display.TakeBytesSent(), 2);
	EXPECT_FALSE(display.Gone());

	// Unplugged: the line hangs up and its name goes. The write that finds it so closes the
	// port, and commands are dropped from then on.
	module.reset();
	display.Clear();
	EXPECT_TRUE(display.Gone());
	display.TakeBytesSent();
	display.Home();
	EXPECT_EQ(display.TakeBytesSent(), 0);
	EXPECT_NE(display.Reopen(), B_OK);
	EXPECT_TRUE(display.Gone());

	// Back under the same name, behind another terminal.
	module = std::make_unique<CTestPort>("lcd");
	ASSERT_EQ(display.Reopen(), B_OK);
	EXPECT_FALSE(display.Gone());
	display.Home();
	EXPECT_TRUE(module->WaitFor([](const Bytes& bytes) { return bytes == Bytes{0xFE, 0x48}; }));
}

TEST(DataRateInBps, MapsTheSpeedEnumerationInItsOwnOrder)
{
	const std::vector<std::pair<int32, int32>> cases = {
	    {B_0_BPS, 0},
	    {B_50_BPS, 50},
	    {B_9600_BPS, 9600},
	    {B_19200_BPS, 19200},
	    {B_115200_BPS, 115200},
	    {B_230400_BPS, 230400},
	    {B_31250_BPS, 31250},
	    {20, 0},
	    {-1, 0},
	};
	for (const auto& [rate, bps] : cases)
		EXPECT_EQ(data_rate_in_bps(static_cast<data_rate>(rate)), bps) << "rate " << rate;
}

TEST_F(MatrixOrbitalSerialDisplayTest, CharacterSizeAndLineTimeFollowThePortsSettings)
{
	ASSERT_EQ(fDisplay.Init("serial1"), B_OK);
	BSerialPort& port = *fDisplay.Port();
	EXPECT_EQ(line_time_us(80, port), 41667);
	port.SetDataBits(B_DATA_BITS_7);
	port.SetParityMode(B_EVEN_PARITY);
	port.SetStopBits(B_STOP_BITS_2);
	EXPECT_EQ(bits_per_character(port), 11);
	ASSERT_EQ(port.SetDataRate(B_9600_BPS), B_OK);
	EXPECT_EQ(line_time_us(80, port), 91667);
	port.SetDataBits(B_DATA_BITS_8);
	port.SetParityMode(B_NO_PARITY);
	port.SetStopBits(B_STOP_BITS_1);
	EXPECT_EQ(bits_per_character(port), 10);
}

TEST(LineTime, CountsEveryBitOfEveryCharacterAndFallsBackTo19200)
{
	// A frame of 40 bar commands, 160 characters of 10 bits, at 19200 bit/s: 83334 us rounded up.
	EXPECT_EQ(line_time_us(160, 19200, 10), 83334);
	EXPECT_EQ(line_time_us(80, 19200, 10), 41667);
	EXPECT_EQ(line_time_us(80, 9600, 11), 91667);
	EXPECT_EQ(line_time_us(160, 0, 10), line_time_us(160, 19200, 10));
	// Sizes far beyond any module stay exact in 64 bits.
	EXPECT_EQ(line_time_us(127LL * 127, 50, 12), (127LL * 127 * 12 * 1000000 + 49) / 50);
}

} // namespace
