// SPDX-License-Identifier: GPL-2.0-or-later
// The module's window view, off screen: the pixels of a known screen, and redraws only when
// the picture changes.

#include <tests/harness/WindowTestSupport.h>

#include <mtxorb/ModulePicture.h>
#include <mtxorb/view/ModuleView.h>

#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checkered rows of a custom character: no font glyph looks like it.
const CModuleScreen::Glyph kChecker = {0x15, 0x0A, 0x15, 0x0A, 0x15, 0x0A, 0x15, 0x0A};
const CModuleScreen::Glyph kLetterA = {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x00};
const CModuleScreen::Glyph kEmpty = {};

// 'A', the custom character 0 and a blank at the start of the top row of a 20x2 module.
CModuleScreen known_screen()
{
	CModuleScreen screen(20, 2);
	screen.DefineGlyph(0, kChecker);
	screen.Put('A');
	screen.Put(0);
	screen.Put(' ');
	return screen;
}

::testing::AssertionResult colour_is(const window_image& image, const picture_rect& rect,
                                     const picture_colour& expected)
{
	const int32 x = int32(rect.x + rect.width / 2);
	const int32 y = int32(rect.y + rect.height / 2);
	const rgb_color found = image.PixelAt(x, y);
	auto near = [](uint8 value, double wanted) { return std::abs(value - wanted * 255) <= 1.5; };
	if (near(found.red, expected.red) && near(found.green, expected.green) &&
	    near(found.blue, expected.blue))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(found.red)
	                                     << "," << int(found.green) << "," << int(found.blue);
}

// An off-screen window whose only view is the module's picture, filling it.
class ModuleViewTest : public ::testing::Test
{
protected:
	void Open(const CModuleScreen& screen, BRect frame = BRect(0, 0, 399, 119))
	{
		fWindow = new BWindow(frame, "Module view", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		fMessenger = BMessenger(fWindow);
		fView = new CModuleView(fWindow->Bounds(), "module", B_FOLLOW_ALL, screen);
		fWindow->AddChild(fView);
		fWindow->Show();
	}
	void TearDown() override
	{
		if (fWindow != NULL) {
			quit_looper(fWindow);
			EXPECT_TRUE(wait_for_window_to_close(fMessenger));
		}
	}
	window_image Image()
	{
		window_image image;
		EXPECT_TRUE(sync_window(fMessenger));
		EXPECT_TRUE(get_window_image(fMessenger, &image));
		return image;
	}
	BRect PictureFrame()
	{
		CWindowLock lock(fMessenger);
		return fView->PictureFrame();
	}
	// Where the cells and dots lie in the window's image.
	CModuleGeometry Geometry()
	{
		const BRect picture = PictureFrame();
		fOrigin = picture.LeftTop();
		return CModuleGeometry(20, 2, picture.Width() + 1, picture.Height() + 1);
	}
	void ExpectCell(const window_image& image, const CModuleGeometry& geometry, int32 column,
	                const CModuleScreen::Glyph& dots, const module_colours& colours)
	{
		for (int32 y = 0; y < CModuleScreen::kDotRows; y++) {
			for (int32 x = 0; x < CModuleScreen::kDotColumns; x++) {
				const bool lit = (dots[y] >> (CModuleScreen::kDotColumns - 1 - x)) & 1;
				EXPECT_TRUE(colour_is(image, Shifted(geometry.Dot(column, 0, x, y)),
				                      lit ? colours.lit : colours.unlit))
				    << "cell " << column << ", dot " << x << "," << y << (lit ? " lit" : " unlit");
			}
		}
	}

	picture_rect Shifted(picture_rect rect) const
	{
		return {rect.x + fOrigin.x, rect.y + fOrigin.y, rect.width, rect.height};
	}

	BWindow* fWindow = NULL;
	BMessenger fMessenger;
	BPoint fOrigin;
	CModuleView* fView = NULL;
};

} // namespace

TEST_F(ModuleViewTest, ShowsEveryDotOfACharacterACustomGlyphAndAnEmptyCell)
{
	const CModuleScreen screen = known_screen();
	Open(screen);
	const window_image image = Image();
	const CModuleGeometry geometry = Geometry();
	const module_colours colours = colours_for(screen);
	ExpectCell(image, geometry, 0, kLetterA, colours);
	ExpectCell(image, geometry, 1, kChecker, colours);
	ExpectCell(image, geometry, 2, kEmpty, colours);
	const BRect picture = PictureFrame();
	EXPECT_TRUE(colour_is(image, {picture.left, picture.top, 2, 2}, colours.bezel));
	EXPECT_TRUE(colour_is(image, {picture.right - 1, picture.bottom - 1, 2, 2}, colours.bezel));
	// Between two cells lies bare glass.
	const picture_rect cell = geometry.Cell(0, 0);
	EXPECT_TRUE(colour_is(image,
	                      Shifted({cell.x + cell.width, cell.y, geometry.Pitch(), cell.height}),
	                      colours.glass));
}

TEST_F(ModuleViewTest, BacklightOffShowsTheDarkGlass)
{
	CModuleScreen screen = known_screen();
	const module_colours lit = colours_for(screen);
	screen.SetBacklight(false, 0);
	Open(screen);
	const window_image image = Image();
	const CModuleGeometry geometry = Geometry();
	const module_colours dark = colours_for(screen);
	EXPECT_LT(dark.glass.green, lit.glass.green / 2);
	ExpectCell(image, geometry, 0, kLetterA, dark);
	const picture_rect glass = geometry.Glass();
	EXPECT_TRUE(colour_is(image, Shifted({glass.x, glass.y, 2, 2}), dark.glass));
}

TEST_F(ModuleViewTest, PictureFollowsTheViewsSize)
{
	const CModuleScreen screen = known_screen();
	Open(screen, BRect(0, 0, 199, 59));
	fWindow->Lock();
	fWindow->ResizeTo(599, 179);
	fWindow->Unlock();
	const window_image image = Image();
	ASSERT_EQ(image.width, 600);
	const CModuleGeometry geometry = Geometry();
	EXPECT_GT(geometry.Pitch(), 2.5 * CModuleGeometry(20, 2, 200, 60).Pitch());
	ExpectCell(image, geometry, 0, kLetterA, colours_for(screen));
	ExpectCell(image, geometry, 1, kChecker, colours_for(screen));
	// The module keeps its shape at the largest whole-pixel pitch that fits (129 pitches
	// across, 28 down), centred: panel on every side of the picture.
	const BRect picture = PictureFrame();
	EXPECT_EQ(geometry.Pitch(), 4);
	EXPECT_EQ(picture.IntegerWidth() + 1, 129 * 4);
	EXPECT_EQ(picture.IntegerHeight() + 1, 28 * 4);
	EXPECT_NEAR(picture.left, 599 - picture.right, 1);
	EXPECT_NEAR(picture.top, 179 - picture.bottom, 1);
	EXPECT_TRUE(pixel_is(image, 300, int32(picture.top) - 1, ui_color(B_PANEL_BACKGROUND_COLOR)));
	EXPECT_TRUE(pixel_is(image, int32(picture.left) - 1, 90, ui_color(B_PANEL_BACKGROUND_COLOR)));
}

TEST(ModuleViewChanges, RedrawsOnlyWhenWhatThePictureShowsChanges)
{
	struct Case
	{
		const char* change;
		void (*apply)(CModuleScreen&);
		bool redraws;
	} cases[] = {
	    {"nothing", [](CModuleScreen&) {}, false},
	    {"the hidden cursor moves", [](CModuleScreen& s) { s.MoveCursor(5, 1); }, false},
	    {"a glyph no cell shows", [](CModuleScreen& s) { s.DefineGlyph(3, kChecker); }, false},
	    {"a character", [](CModuleScreen& s) { s.Put('B'); }, true},
	    {"the shown glyph", [](CModuleScreen& s) { s.DefineGlyph(0, kLetterA); }, true},
	    {"the backlight", [](CModuleScreen& s) { s.SetBacklight(false, 0); }, true},
	    {"the brightness", [](CModuleScreen& s) { s.SetBrightness(100); }, true},
	    {"a visible cursor", [](CModuleScreen& s) { s.SetBlockCursor(true); }, true},
	};
	for (const Case& c : cases) {
		CModuleView view(BRect(0, 0, 99, 29), "module", B_FOLLOW_NONE, known_screen());
		CModuleScreen changed = known_screen();
		c.apply(changed);
		EXPECT_EQ(view.SetScreen(changed), c.redraws) << c.change;
		EXPECT_FALSE(view.SetScreen(changed)) << c.change << ", given again";
	}
}
