// SPDX-License-Identifier: GPL-2.0-or-later

#include <Rect.h>

#include <gtest/gtest.h>

TEST(RectTest, EdgesAreInclusiveSoWidthIsRightMinusLeft)
{
	BRect rect(10, 20, 19, 24);
	EXPECT_FLOAT_EQ(rect.Width(), 9);
	EXPECT_FLOAT_EQ(rect.Height(), 4);
	EXPECT_EQ(rect.IntegerWidth(), 9);
	EXPECT_TRUE(rect.Contains(BPoint(19, 24)));
	EXPECT_FALSE(rect.Contains(BPoint(19.5, 24)));
	EXPECT_TRUE(rect.IsValid());
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_TRUE(BRect(5, 5, 5, 5).IsValid());
}

TEST(RectTest, OffsetAndInsetMoveEdgesAndKeepOrCropTheSize)
{
	BRect rect(10, 20, 30, 60);
	rect.OffsetTo(0, 0);
	EXPECT_EQ(rect, BRect(0, 0, 20, 40));
	rect.OffsetBy(5, -5);
	EXPECT_EQ(rect, BRect(5, -5, 25, 35));
	rect.InsetBy(2, 3);
	EXPECT_EQ(rect, BRect(7, -2, 23, 32));
	EXPECT_EQ(rect.LeftTop(), BPoint(7, -2));
	EXPECT_EQ(rect.RightBottom(), BPoint(23, 32));
	EXPECT_EQ(BRect(0, 0, 4, 4).InsetByCopy(3, 3).IsValid(), false);
}

TEST(RectTest, IntersectionAndUnion)
{
	struct Case
	{
		BRect a, b;
		bool intersects;
		BRect both;
		BRect hull;
	} cases[] = {
	    {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}, {0, 0, 20, 20}},
	    {{0, 0, 10, 10}, {10, 10, 12, 12}, true, {10, 10, 10, 10}, {0, 0, 12, 12}},
	    {{0, 0, 10, 10}, {11, 0, 12, 10}, false, {11, 0, 10, 10}, {0, 0, 12, 10}},
	    {{0, 0, 10, 10}, {2, 2, 3, 3}, true, {2, 2, 3, 3}, {0, 0, 10, 10}},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
		EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
		EXPECT_EQ(c.a & c.b, c.both);
		EXPECT_EQ((c.a & c.b).IsValid(), c.intersects);
		EXPECT_EQ(c.a | c.b, c.hull);
	}
	EXPECT_TRUE(BRect(0, 0, 10, 10).Contains(BRect(2, 2, 10, 10)));
	EXPECT_FALSE(BRect(0, 0, 10, 10).Contains(BRect(2, 2, 11, 10)));
}

TEST(RectTest, PointArithmeticAndConstrain)
{
	BPoint point = BPoint(3, 4) + BPoint(1, 1) - BPoint(0, 2);
	EXPECT_EQ(point, BPoint(4, 3));
	point.ConstrainTo(BRect(0, 0, 2, 10));
	EXPECT_EQ(point, BPoint(2, 3));
}
