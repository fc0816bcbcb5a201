// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <View.h>
#include <Window.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kBlack = {0, 0, 0, 255};

// Draws whatever the test asks, on white.
class CCanvas : public BView
{
public:
	explicit CCanvas(std::function<void(BView*)> paint)
	    : BView(BRect(0, 0, 199, 99), "canvas", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	      fPaint(std::move(paint))
	{
		SetViewColor(kWhite);
	}
	void Draw(BRect) override
	{
		SetHighColor(kBlack);
		fPaint(this);
	}

private:
	std::function<void(BView*)> fPaint;
};

window_image draw(std::function<void(BView*)> paint)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 199, 99), "Canvas", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	BMessenger messenger(window);
	window->AddChild(new CCanvas(std::move(paint)));
	window->Show();
	window_image image;
	EXPECT_TRUE(sync_window(messenger));
	EXPECT_TRUE(get_window_image(messenger, &image));
	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));
	return image;
}

bool inked(const window_image& image, int32 x, int32 y)
{
	return image.PixelAt(x, y).red < 128;
}

} // namespace

TEST(DrawingTest, OnePixelStrokesOnIntegerCoordinatesCoverExactlyThosePixels)
{
	window_image image = draw([](BView* view) {
		view->SetPenSize(0); // the thinnest line: one pixel
		view->StrokeLine(BPoint(10, 10), BPoint(20, 10));
		view->SetPenSize(1);
		view->StrokeLine(BPoint(10, 20), BPoint(10, 30));
		view->StrokeRect(BRect(30, 10, 40, 20));
		view->FillRect(BRect(50, 10, 55, 15));
	});
	struct Case
	{
		int32 x, y;
		bool ink;
	} cases[] = {
	    // horizontal line, both ends included, nothing above or below
	    {10, 10, true},
	    {20, 10, true},
	    {9, 10, false},
	    {21, 10, false},
	    {15, 9, false},
	    {15, 11, false},
	    // vertical line
	    {10, 20, true},
	    {10, 30, true},
	    {9, 25, false},
	    {11, 25, false},
	    {10, 31, false},
	    // rect outline on its edge pixels
	    {30, 10, true},
	    {40, 20, true},
	    {30, 15, true},
	    {35, 20, true},
	    {35, 15, false},
	    {29, 15, false},
	    {41, 15, false},
	    {31, 15, false},
	    // filled rect: edges inclusive
	    {50, 10, true},
	    {55, 15, true},
	    {56, 15, false},
	    {50, 16, false},
	    {49, 10, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(inked(image, c.x, c.y), c.ink) << "(" << c.x << ", " << c.y << ")";
	// Crisp: no grey anywhere along the one-pixel line.
	for (int32 x = 10; x <= 20; x++)
		EXPECT_TRUE(pixel_is(image, x, 10, kBlack));
	EXPECT_TRUE(pixel_is(image, 15, 11, kWhite));
}

TEST(DrawingTest, PenSizeThreeEllipseIsAThreePixelRingAroundItsRect)
{
	window_image image = draw([](BView* view) {
		view->SetPenSize(3);
		view->StrokeEllipse(BRect(60, 10, 90, 40)); // centre (75, 25), radius 15
		view->SetPenSize(1);
		view->FillEllipse(BRect(120, 10, 130, 20));
	});
	struct Case
	{
		int32 x, y;
		bool ink;
	} cases[] = {
	    {60, 25, true},
	    {59, 25, true},
	    {61, 25, true},
	    {57, 25, false},
	    {63, 25, false},
	    {90, 25, true},
	    {93, 25, false},
	    {87, 25, false},
	    {75, 10, true},
	    {75, 40, true},
	    {75, 25, false},
	    {75, 13, false},
	    {75, 7, false},
	    // the filled ellipse reaches its rect's edge pixels and stays inside
	    {125, 15, true},
	    {120, 15, true},
	    {130, 15, true},
	    {125, 10, true},
	    {118, 15, false},
	    {132, 15, false},
	    {120, 10, false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(inked(image, c.x, c.y), c.ink) << "(" << c.x << ", " << c.y << ")";
}

TEST(DrawingTest, DrawnTextStaysWithinTheFontsMetrics)
{
	const BPoint baseline(20, 60);
	const char* text = "Hg Port";
	font_height height;
	be_plain_font->GetHeight(&height);
	float width = be_plain_font->StringWidth(text);
	BPoint penAfter;
	window_image image = draw([&](BView* view) {
		view->DrawString(text, baseline);
		penAfter = view->PenLocation();
	});
	int32 top = 1000, bottom = -1, left = 1000, right = -1;
	for (int32 y = 0; y < image.height; y++) {
		for (int32 x = 0; x < image.width; x++) {
			if (!inked(image, x, y))
				continue;
			top = std::min(top, y);
			bottom = std::max(bottom, y);
			left = std::min(left, x);
			right = std::max(right, x);
		}
	}
	EXPECT_FLOAT_EQ(penAfter.x, baseline.x + width);
	EXPECT_FLOAT_EQ(penAfter.y, baseline.y);
	// The capital H reaches most of the ascent; the g descends below the baseline.
	EXPECT_GE(top, baseline.y - height.ascent - 1);
	EXPECT_LE(top, baseline.y - height.ascent * 0.6);
	EXPECT_GT(bottom, baseline.y);
	EXPECT_LE(bottom, baseline.y + height.descent + 1);
	EXPECT_GE(left, baseline.x - 1);
	EXPECT_LE(left, baseline.x + 3);
	EXPECT_LE(right, baseline.x + width + 1);
	EXPECT_GE(right, baseline.x + width - 4);
}

TEST(DrawingTest, LowPatternDrawsInTheLowColour)
{
	window_image image = draw([](BView* view) {
		view->SetLowColor(255, 0, 0);
		view->StrokeRect(BRect(5, 5, 15, 15), B_SOLID_LOW);
		view->FillRect(BRect(20, 5, 27, 12), B_MIXED_COLORS);
	});
	EXPECT_TRUE(pixel_is(image, 5, 10, {255, 0, 0, 255}));
	EXPECT_TRUE(pixel_is(image, 10, 10, kWhite));
	// A checkerboard of high and low colour, its tiles aligned to the window's pixels.
	for (int32 y = 5; y <= 12; y++) {
		for (int32 x = 20; x <= 27; x++) {
			bool high = (B_MIXED_COLORS.data[y % 8] & (0x80 >> (x % 8))) != 0;
			EXPECT_TRUE(pixel_is(image, x, y, high ? kBlack : rgb_color{255, 0, 0, 255}));
		}
	}
}

// A small view inside the canvas that draws with Cairo, reaching past its own edges.
class CCairoView : public BView
{
public:
	CCairoView() : BView(BRect(100, 50, 109, 59), "cairo", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		fDrew = DrawCairo([](cairo_t* cr) {
			cairo_set_source_rgb(cr, 1, 0, 0);
			cairo_rectangle(cr, -20, -20, 50, 50);
			cairo_fill(cr);
			cairo_set_source_rgb(cr, 0, 0, 1);
			cairo_rectangle(cr, 2, 3, 1, 1);
			cairo_fill(cr);
		});
	}
	std::atomic<bool> fDrew = false;
};

TEST(DrawingTest, CairoDrawingCountsInPixelEdgesAndStaysInsideTheView)
{
	BWindow* window =
	    new BWindow(BRect(0, 0, 199, 99), "Canvas", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	BMessenger messenger(window);
	CCanvas* canvas = new CCanvas([](BView*) {});
	CCairoView* cairoView = new CCairoView;
	canvas->AddChild(cairoView);
	window->AddChild(canvas);
	window->Show();
	window_image image;
	ASSERT_TRUE(sync_window(messenger));
	ASSERT_TRUE(get_window_image(messenger, &image));
	EXPECT_TRUE(cairoView->fDrew);
	quit_looper(window);
	EXPECT_TRUE(wait_for_window_to_close(messenger));

	const rgb_color red = {255, 0, 0, 255};
	EXPECT_TRUE(pixel_is(image, 100, 50, red));
	EXPECT_TRUE(pixel_is(image, 109, 59, red));
	EXPECT_TRUE(pixel_is(image, 102, 53, {0, 0, 255, 255})); // one unit is exactly one pixel
	EXPECT_TRUE(pixel_is(image, 103, 53, red));
	EXPECT_TRUE(pixel_is(image, 102, 54, red));
	EXPECT_TRUE(pixel_is(image, 99, 55, kWhite));
	EXPECT_TRUE(pixel_is(image, 110, 55, kWhite));
	EXPECT_TRUE(pixel_is(image, 105, 60, kWhite));

	BView detached(BRect(0, 0, 9, 9), "detached", B_FOLLOW_NONE, B_WILL_DRAW);
	EXPECT_FALSE(detached.DrawCairo([](cairo_t*) { ADD_FAILURE() << "drew outside a window"; }));
}
