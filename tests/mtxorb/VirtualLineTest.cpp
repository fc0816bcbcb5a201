// SPDX-License-Identifier: GPL-2.0-or-later

#include <mtxorb/VirtualLine.h>

#include <gtest/gtest.h>

#include <termios.h>

namespace {

constexpr int64 kCharacter = 100;
const uint8 kBytes[] = {'a', 'b', 'c', 'd', 'e'};

TEST(VirtualLineTest, BytesLeaveOneCharacterTimeApart)
{
	CVirtualLine line;
	line.Queue(kBytes, 3, 1000, kCharacter, 19200);
	EXPECT_EQ(line.NextDeparture(), 1100);
	line_output output;
	line.Release(1099, output);
	EXPECT_TRUE(output.bytes.empty());
	line.Release(1250, output);
	EXPECT_EQ(output.bytes, (std::vector<uint8>{'a', 'b'}));
	EXPECT_EQ(output.departures, (std::vector<int64>{1100, 1200}));
	// Bytes queued while the line is busy wait for it.
	line.Queue(kBytes + 3, 1, 1250, kCharacter, 19200);
	line.Release(1399, output);
	EXPECT_EQ(output.bytes.size(), 3u);
	line.Release(1400, output);
	EXPECT_EQ(output.bytes, (std::vector<uint8>{'a', 'b', 'c', 'd'}));
	EXPECT_TRUE(output.flushes.empty());
	EXPECT_EQ(line.NextDeparture(), -1);
}

TEST(VirtualLineTest, FlushDiscardsWhatHadNotStartedAndMarksWhereItFell)
{
	CVirtualLine line;
	line.Queue(kBytes, 5, 0, kCharacter, 19200);
	line_output output;
	line.Release(150, output);
	// 'b' is on the wire since 100; 'c', 'd' and 'e' are still queued.
	EXPECT_EQ(line.Flush(150), 3u);
	line.Release(199, output);
	EXPECT_EQ(output.bytes, (std::vector<uint8>{'a'}));
	EXPECT_TRUE(output.flushes.empty()) << "the flush comes after the byte on the wire";
	line.Release(200, output);
	EXPECT_EQ(output.bytes, (std::vector<uint8>{'a', 'b'}));
	EXPECT_EQ(output.flushes, (std::vector<size_t>{2}));
	// The line is free again at once.
	line.Queue(kBytes, 1, 500, kCharacter, 19200);
	EXPECT_EQ(line.NextDeparture(), 600);
}

TEST(VirtualLineTest, FlushOfAnIdleLineChangesNothing)
{
	CVirtualLine line;
	line.Queue(kBytes, 2, 0, kCharacter, 19200);
	line_output output;
	line.Release(500, output);
	EXPECT_EQ(line.Flush(500), 0u);
	line.Release(600, output);
	EXPECT_TRUE(output.flushes.empty());
}

TEST(VirtualLineTest, FlushBetweenBytesIsReportedBeforeTheNextOnes)
{
	CVirtualLine line;
	line.Queue(kBytes, 3, 0, kCharacter, 19200);
	line_output output;
	// At 0 the first byte has started: it completes, the other two go.
	EXPECT_EQ(line.Flush(0), 2u);
	line.Release(100, output);
	line.Queue(kBytes + 3, 1, 100, kCharacter, 19200);
	line.Release(200, output);
	EXPECT_EQ(output.bytes, (std::vector<uint8>{'a', 'd'}));
	EXPECT_EQ(output.flushes, (std::vector<size_t>{1}));
}

TEST(VirtualLineTest, BytesThatWaitedStartBackToBackOnceTheLineIsFree)
{
	CVirtualLine line;
	line.Queue(kBytes, 2, 1000, kCharacter, 19200); // busy until 1200
	struct startable_case
	{
		int64 ready, now;
		size_t count;
	} cases[] = {
	    {0, 1100, 0},    // the line is still sending what it has
	    {0, 1200, 1},    // the next one starts as the line frees
	    {0, 1450, 3},    // late: every character time since then is a byte sent
	    {1300, 1250, 0}, // not there yet
	    {1300, 1399, 1}, // there after the line freed: from when it came
	};
	for (const startable_case& c : cases)
		EXPECT_EQ(line.StartableBy(c.ready, c.now, kCharacter), c.count) << c.ready << " " << c.now;
}

TEST(VirtualLineTest, CharacterTimeFollowsTheFraming)
{
	struct framing_case
	{
		tcflag_t flags;
		int32 bits;
	} cases[] = {
	    {CS8, 10}, {CS7 | PARENB, 10}, {CS8 | PARENB | CSTOPB, 12}, {CS5, 7}, {CS6 | CSTOPB, 9}};
	for (const framing_case& c : cases) {
		termios settings{};
		settings.c_cflag = c.flags;
		EXPECT_EQ(CVirtualLine::bits_per_character(settings), c.bits) << std::hex << c.flags;
	}
	EXPECT_EQ(CVirtualLine::character_time_ns(19200, 10), 520833);
	EXPECT_EQ(CVirtualLine::character_time_ns(0, 10), 0);
}

} // namespace
