// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/plugin/TitleScroll.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr bigtime_t kInterval = 500000;
constexpr bigtime_t kStart = 10 * kInterval;

// Runs due steps of a title of `length` on `width` columns, one per interval, and returns the
// offsets drawn.
std::vector<int32> offsets(CTitleScroll& scroll, int32 length, int32 width, int steps,
                           bigtime_t* now)
{
	std::vector<int32> drawn;
	for (int i = 0; i < steps; i++) {
		const int32 offset = scroll.Begin(length, *now, kInterval);
		EXPECT_GE(offset, 0) << "step " << i << " was not due";
		drawn.push_back(offset);
		scroll.End(length, width, *now);
		*now += kInterval;
	}
	return drawn;
}

TEST(TitleScroll, LongTitleMovesBackAndForthShowingEachEndOnce)
{
	CTitleScroll scroll;
	bigtime_t now = kStart;
	EXPECT_EQ(offsets(scroll, 22, 20, 8, &now), (std::vector<int32>{0, 1, 2, 1, 0, 1, 2, 1}));
}

TEST(TitleScroll, TitlesThatFitNeverMove)
{
	for (int32 length : {0, 3, 20}) {
		CTitleScroll scroll;
		bigtime_t now = kStart;
		EXPECT_EQ(offsets(scroll, length, 20, 4, &now), (std::vector<int32>{0, 0, 0, 0}))
		    << length << " characters";
	}
}

TEST(TitleScroll, AtMostOneStepPerInterval)
{
	CTitleScroll scroll;
	bigtime_t now = kStart;
	offsets(scroll, 22, 20, 1, &now);
	const bigtime_t last = now - kInterval;
	EXPECT_EQ(scroll.Begin(22, last + 1, kInterval), -1);
	EXPECT_EQ(scroll.Begin(22, last + kInterval - 1, kInterval), -1);
	EXPECT_EQ(scroll.Begin(22, last + kInterval, kInterval), 1);
}

TEST(TitleScroll, LengthChangeRestartsAtOnceFromTheFirstCharacter)
{
	CTitleScroll scroll;
	bigtime_t now = kStart;
	offsets(scroll, 22, 20, 4, &now); // 0, 1, 2, 1: now moving backward, at offset 0 next
	const bigtime_t soon = now - kInterval + 1000;
	EXPECT_EQ(scroll.Begin(25, soon, kInterval), 0);
	scroll.End(25, 20, soon);
	EXPECT_EQ(scroll.Begin(25, soon + kInterval, kInterval), 1); // forward again
}

TEST(TitleScroll, SameLengthKeepsTheOffset)
{
	CTitleScroll scroll;
	bigtime_t now = kStart;
	offsets(scroll, 22, 20, 2, &now);
	EXPECT_EQ(scroll.Begin(22, now, kInterval), 2); // another title of the same length
}

TEST(TitleScroll, FirstTitleIsDrawnAtOnce)
{
	CTitleScroll scroll;
	EXPECT_EQ(scroll.Begin(0, kInterval, kInterval), 0);
	CTitleScroll other;
	EXPECT_EQ(other.Begin(7, 1, kInterval), 0);
}

} // namespace
