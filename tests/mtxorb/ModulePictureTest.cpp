// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/DotGrid.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/mtxorb/ByteStream.h>

#include <mtxorb/ModuleParser.h>
#include <mtxorb/ModulePicture.h>
#include <mtxorb/ModuleScreen.h>
#include <mtxorb/TerminalPicture.h>

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <memory>

namespace {

CModuleScreen screen_after(int32 columns, int32 rows, const std::string& bytes)
{
	CModuleScreen screen(columns, rows);
	CModuleParser parser(screen);
	for (char value : bytes)
		parser.Feed(uint8(value));
	return screen;
}

class CPicture
{
public:
	explicit CPicture(const std::string& path)
	    : fSurface(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy)
	{
	}
	bool Valid() const { return cairo_surface_status(fSurface.get()) == CAIRO_STATUS_SUCCESS; }
	int Width() const { return cairo_image_surface_get_width(fSurface.get()); }
	int Height() const { return cairo_image_surface_get_height(fSurface.get()); }
	// The colour at the centre of a rectangle.
	picture_colour At(const picture_rect& rect) const
	{
		return At(int(rect.x + rect.width / 2), int(rect.y + rect.height / 2));
	}
	picture_colour At(int x, int y) const
	{
		const unsigned char* data = cairo_image_surface_get_data(fSurface.get());
		int stride = cairo_image_surface_get_stride(fSurface.get());
		uint32 pixel = *reinterpret_cast<const uint32*>(data + y * stride + x * 4);
		return {((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0,
		        (pixel & 0xFF) / 255.0};
	}

private:
	std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> fSurface;
};

// The PNG of SCREEN at WIDTH x HEIGHT, as written to a file and read back.
CPicture png_of(const CModuleScreen& screen, int32 width, int32 height)
{
	CTemporaryFolder folder;
	const std::string path = folder.Path() + "/module.png";
	EXPECT_EQ(write_png(screen, path.c_str(), width, height), B_OK);
	return CPicture(path);
}

// Colours read back from a PNG are off by rounding at most.
constexpr double kColourTolerance = 1.5 / 255;

void expect_colour(const picture_colour& actual, const picture_colour& expected, const char* what)
{
	EXPECT_NEAR(actual.red, expected.red, kColourTolerance) << what;
	EXPECT_NEAR(actual.green, expected.green, kColourTolerance) << what;
	EXPECT_NEAR(actual.blue, expected.blue, kColourTolerance) << what;
}

TEST(ModulePictureTest, PngShowsLitAndUnlitDotsGapsAndBezel)
{
	// Column 1 a full bar, column 2 blank, at an odd picture size.
	CModuleScreen screen = screen_after(20, 2, hex("FE 76 FE 3D 01 10"));
	CPicture picture = png_of(screen, 701, 190);
	ASSERT_TRUE(picture.Valid());
	EXPECT_EQ(picture.Width(), 701);
	EXPECT_EQ(picture.Height(), 190);

	CModuleGeometry geometry(20, 2, 701, 190);
	module_colours colours = colours_for(screen);
	ASSERT_GE(geometry.Pitch(), 4.0);
	expect_colour(picture.At(geometry.Dot(0, 1, 4, 7)), colours.lit, "lit dot");
	expect_colour(picture.At(geometry.Dot(1, 1, 0, 0)), colours.unlit, "unlit dot");
	picture_rect left = geometry.Cell(0, 0), right = geometry.Cell(1, 0);
	int gapX = int((left.x + left.width + right.x) / 2);
	expect_colour(picture.At(gapX, int(left.y + left.height / 2)), colours.glass, "gap");
	expect_colour(picture.At(1, 1), colours.bezel, "bezel");
	EXPECT_LT(colours.lit.green, colours.unlit.green);
	EXPECT_LT(colours.unlit.green, colours.glass.green);
}

TEST(ModulePictureTest, PngDrawsTheBuiltInFontForEveryCode)
{
	// The full block, the right arrow and an empty code.
	CModuleScreen screen = screen_after(3, 1, hex("FF 7E 80"));
	CPicture picture = png_of(screen, 200, 80);
	ASSERT_TRUE(picture.Valid());
	CModuleGeometry geometry(3, 1, 200, 80);
	module_colours colours = colours_for(screen);
	for (int32 y = 0; y < CModuleScreen::kDotRows; y++) {
		for (int32 x = 0; x < CModuleScreen::kDotColumns; x++) {
			expect_colour(picture.At(geometry.Dot(0, 0, x, y)), colours.lit, "full block");
			expect_colour(picture.At(geometry.Dot(2, 0, x, y)), colours.unlit, "empty code");
			// The arrow: its shaft on row 3, its head at column 3 rows 2 and 4.
			const bool arrow =
			    y == 3 || (x == 3 && (y == 2 || y == 4)) || (x == 2 && (y == 1 || y == 5));
			expect_colour(picture.At(geometry.Dot(1, 0, x, y)), arrow ? colours.lit : colours.unlit,
			              "right arrow");
		}
	}
}

TEST(ModulePictureTest, TerminalDrawsTheFullBlockSolid)
{
	// Braille characters of a cell: all eight dots of the first two, the left four of the third.
	const std::string picture = render_terminal(screen_after(1, 1, hex("FF")));
	EXPECT_NE(picture.find("\u28FF\u28FF\u2847"), std::string::npos) << picture;
}

bool same_colour(const picture_colour& a, const picture_colour& b)
{
	return std::abs(a.red - b.red) < kColourTolerance &&
	       std::abs(a.green - b.green) < kColourTolerance &&
	       std::abs(a.blue - b.blue) < kColourTolerance;
}

TEST(ModulePictureTest, EveryDotHasTheSameSizeAndEveryGapTheSameWidth)
{
	struct Case
	{
		int32 columns, rows, width, height;
		const char* artefact; // kept for a look, or NULL
	};
	const Case cases[] = {
	    {20, 2, 500, 130, "module-20x2.png"},
	    {20, 2, 701, 190, NULL},
	    {20, 2, 333, 97, NULL},
	    {40, 4, 1000, 250, "module-40x4.png"},
	    {40, 4, 799, 160, NULL},
	    {40, 4, 641, 203, NULL},
	    {16, 2, 450, 120, NULL},
	};
	CTemporaryFolder folder;
	for (const Case& c : cases) {
		const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) + " at " +
		                         std::to_string(c.width) + "x" + std::to_string(c.height);
		// Some lit dots among the unlit: each is drawn whether lit or not.
		CModuleScreen screen = screen_after(c.columns, c.rows, "Glowbar " + what);
		const std::string path = c.artefact != NULL
		                             ? std::string(GLOWBAR_ARTEFACT_DIR) + "/" + c.artefact
		                             : folder.Path() + "/module.png";
		ASSERT_EQ(write_png(screen, path.c_str(), c.width, c.height), B_OK) << what;
		CPicture picture(path);
		ASSERT_TRUE(picture.Valid()) << what;

		const picture_rect glass = CModuleGeometry(c.columns, c.rows, c.width, c.height).Glass();
		const module_colours colours = colours_for(screen);
		const auto dot = [&](int32 x, int32 y) {
			return !same_colour(picture.At(x, y), colours.glass) &&
			       !same_colour(picture.At(x, y), colours.bezel);
		};
		const int32 left = int32(glass.x), top = int32(glass.y);
		const int32 width = int32(glass.width), height = int32(glass.height);
		const std::string across = uneven_dots(
		    [&](int32 x) {
			    for (int32 y = top; y < top + height; y++)
				    if (dot(left + x, y))
					    return true;
			    return false;
		    },
		    width, c.columns, CModuleScreen::kDotColumns);
		EXPECT_EQ(across, "") << what << ", across";
		const std::string down = uneven_dots(
		    [&](int32 y) {
			    for (int32 x = left; x < left + width; x++)
				    if (dot(x, top + y))
					    return true;
			    return false;
		    },
		    height, c.rows, CModuleScreen::kDotRows);
		EXPECT_EQ(down, "") << what << ", down";
	}
}

TEST(ModulePictureTest, BacklightOffDarkensTheGlass)
{
	module_colours on = colours_for(screen_after(20, 2, ""));
	module_colours off = colours_for(screen_after(20, 2, hex("FE 46")));
	module_colours dim = colours_for(screen_after(20, 2, hex("FE 99 40")));
	EXPECT_LT(off.glass.green, dim.glass.green);
	EXPECT_LT(dim.glass.green, on.glass.green);
	EXPECT_LT(off.lit.green, off.glass.green);
}

TEST(ModulePictureTest, GeometryFitsEveryCellInsideTheGlass)
{
	for (auto [columns, rows] : {std::pair{20, 2}, {40, 4}, {1, 1}, {16, 2}}) {
		for (auto [width, height] : {std::pair{640.0, 120.0}, {200.0, 400.0}, {1000.0, 100.0}}) {
			CModuleGeometry geometry(columns, rows, width, height);
			picture_rect glass = geometry.Glass();
			EXPECT_GE(glass.x, 0);
			EXPECT_GE(glass.y, 0);
			EXPECT_LE(glass.x + glass.width, width + 1e-9);
			EXPECT_LE(glass.y + glass.height, height + 1e-9);
			picture_rect first = geometry.Dot(0, 0, 0, 0);
			picture_rect last = geometry.Dot(columns - 1, rows - 1, 4, 7);
			EXPECT_GT(first.x, glass.x);
			EXPECT_GT(first.y, glass.y);
			EXPECT_LT(last.x + last.width, glass.x + glass.width);
			EXPECT_LT(last.y + last.height, glass.y + glass.height);
			// Neighbouring cells keep a gap wider than the gap between dots.
			if (columns > 1) {
				double cellGap = geometry.Dot(1, 0, 0, 0).x -
				                 (geometry.Dot(0, 0, 4, 0).x + geometry.Dot(0, 0, 4, 0).width);
				double dotGap = geometry.Dot(0, 0, 1, 0).x - (first.x + first.width);
				EXPECT_GT(cellGap, dotGap);
			}
		}
	}
	int32 width, height;
	CModuleGeometry::SizeFor(20, 2, 4, width, height);
	EXPECT_DOUBLE_EQ(CModuleGeometry(20, 2, width, height).Pitch(), 4);
}

// The characters a terminal shows of each line: escape sequences left out, a UTF-8 sequence one.
std::vector<std::string> visible_lines(const std::string& picture)
{
	std::vector<std::string> lines(1);
	for (size_t i = 0; i < picture.size(); i++) {
		if (picture[i] == '\033') {
			while (i < picture.size() && picture[i] != 'm')
				i++;
		} else if (picture[i] == '\n')
			lines.emplace_back();
		else
			lines.back() += picture[i];
	}
	lines.pop_back();
	return lines;
}

int32 characters_in(const std::string& text)
{
	return int32(std::count_if(text.begin(), text.end(),
	                           [](char byte) { return (uint8(byte) & 0xC0) != 0x80; }));
}

TEST(ModulePictureTest, TerminalPictureNeverWiderThanTheTerminal)
{
	// A full bar, a half bar, an empty cell and a letter.
	const CModuleScreen screen =
	    screen_after(4, 1, hex("FE 76 FE 3D 01 08 FE 3D 02 04 FE 47 04 01") + "A");
	struct Case
	{
		int32 width;
		std::string row; // the cells' line, as shown
	};
	const Case cases[] = {
	    {14, ""}, // the dots fit: 4 cells of 3 and a border
	    {13, " █▄ A "}, {6, " █▄ A "}, {5, "█▄ A"}, {2, "█▄"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.width);
		const std::vector<std::string> lines = visible_lines(render_terminal(screen, c.width));
		for (const std::string& line : lines)
			EXPECT_LE(characters_in(line), c.width) << line;
		if (c.row.empty()) {
			ASSERT_EQ(lines.size(), 4u); // glass, two lines of dots, glass
			EXPECT_NE(lines[1].find("⣿⣿⡇"), std::string::npos) << lines[1];
		} else {
			ASSERT_EQ(lines.size(), 3u); // glass, the cells, glass
			EXPECT_EQ(lines[1], c.row);
		}
	}
}

TEST(ModulePictureTest, TerminalPictureDrawsDotsAsBraille)
{
	CModuleScreen screen = screen_after(2, 1, hex("FE 76 FE 3D 01 08 FE 46"));
	std::string picture = render_terminal(screen);
	// A full cell: two braille characters with every dot, then one with the fifth dot column.
	EXPECT_NE(picture.find("\u28FF\u28FF\u2847"), std::string::npos);
	// The blank cell beside it.
	EXPECT_NE(picture.find("\u2847\u2800\u2800\u2800"), std::string::npos);
	// Glass above and below, two lines per character row.
	EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), 4);
	module_colours colours = colours_for(screen);
	char background[32];
	snprintf(background, sizeof(background), "\033[48;2;%d;%d;%dm",
	         int(colours.glass.red * 255 + 0.5), int(colours.glass.green * 255 + 0.5),
	         int(colours.glass.blue * 255 + 0.5));
	EXPECT_NE(picture.find(background), std::string::npos) << "the backlight's colour";
}

TEST(ModulePictureTest, CursorShowsInThePicture)
{
	CModuleScreen underline = screen_after(4, 1, hex("FE 4A"));
	EXPECT_EQ(underline.ShownDotsAt(0, 0)[7], 0x1F);
	EXPECT_EQ(underline.ShownDotsAt(1, 0)[7], 0);
	CModuleScreen block = screen_after(4, 1, "A" + hex("FE 53"));
	EXPECT_EQ(block.ShownDotsAt(1, 0), (CModuleScreen::Glyph{31, 31, 31, 31, 31, 31, 31, 31}));
	EXPECT_EQ(block.ShownDotsAt(0, 0), block.DotsAt(0, 0));
}

} // namespace
