// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModulePicture.h"

#include <mtxorb/OutputFile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// In dot pitches.
constexpr double kBezel = 3;
constexpr double kMargin = 2;
constexpr double kColumnGap = 1;
constexpr double kRowGap = 2;
// The share of a pitch a dot covers; the rest is the thin gap between dots.
constexpr double kDotFill = 0.85;

// Antialiasing is off, so that dots have sharp edges: at a fractional pitch each gap would
// round to 0 or 1 pixel and the picture would show a plaid. A pitch of a pixel or more is
// whole, every dot takes the same whole pixels and every gap the same.
double whole_pitch(double pitch)
{
	return pitch >= 1 ? std::floor(pitch) : std::max(0.0, pitch);
}

double dot_size(double pitch)
{
	if (pitch < 1)
		return kDotFill * pitch;
	if (pitch < 2)
		return pitch;
	return pitch - std::max(1.0, std::round((1 - kDotFill) * pitch));
}

constexpr picture_colour kBezelColour = {0.16, 0.16, 0.17};
constexpr picture_colour kBacklightOn = {0.60, 0.80, 0.14};
constexpr picture_colour kBacklightDark = {0.13, 0.16, 0.10};
constexpr picture_colour kLitDots = {0.07, 0.13, 0.05};
constexpr picture_colour kLitDotsDark = {0.03, 0.04, 0.03};

picture_colour mix(picture_colour from, picture_colour to, double share)
{
	return {from.red + (to.red - from.red) * share, from.green + (to.green - from.green) * share,
	        from.blue + (to.blue - from.blue) * share};
}

double span(int32 count, double size, double gap)
{
	return 2 * (kBezel + kMargin) + count * size + (count - 1) * gap;
}

void fill(cairo_t* cairo, const picture_rect& rect, const picture_colour& colour)
{
	cairo_set_source_rgb(cairo, colour.red, colour.green, colour.blue);
	cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
	cairo_fill(cairo);
}

} // namespace

module_colours colours_for(const CModuleScreen& screen)
{
	module_colours colours;
	colours.bezel = kBezelColour;
	if (screen.BacklightOn()) {
		colours.glass = mix(kBacklightDark, kBacklightOn, screen.Brightness() / 255.0);
		colours.lit = kLitDots;
	} else {
		colours.glass = kBacklightDark;
		colours.lit = kLitDotsDark;
	}
	colours.unlit = mix(colours.glass, colours.lit, 0.12);
	return colours;
}

CModuleGeometry::CModuleGeometry(int32 columns, int32 rows, double width, double height)
    : fColumns(columns), fRows(rows)
{
	double across = span(columns, CModuleScreen::kDotColumns, kColumnGap);
	double down = span(rows, CModuleScreen::kDotRows, kRowGap);
	fPitch = whole_pitch(std::min(width / across, height / down));
	fDotSize = dot_size(fPitch);
	fDotInset = (fPitch - fDotSize) / 2;
	fLeft = (width - across * fPitch) / 2;
	fTop = (height - down * fPitch) / 2;
	if (fPitch >= 1) {
		fDotInset = std::floor(fDotInset);
		fLeft = std::floor(fLeft);
		fTop = std::floor(fTop);
	}
}

void CModuleGeometry::SizeFor(int32 columns, int32 rows, double pitch, int32& width, int32& height)
{
	width = int32(span(columns, CModuleScreen::kDotColumns, kColumnGap) * pitch + 0.5);
	height = int32(span(rows, CModuleScreen::kDotRows, kRowGap) * pitch + 0.5);
}

picture_rect CModuleGeometry::Glass() const
{
	double across = span(fColumns, CModuleScreen::kDotColumns, kColumnGap) - 2 * kBezel;
	double down = span(fRows, CModuleScreen::kDotRows, kRowGap) - 2 * kBezel;
	return {fLeft + kBezel * fPitch, fTop + kBezel * fPitch, across * fPitch, down * fPitch};
}

picture_rect CModuleGeometry::Cell(int32 column, int32 row) const
{
	double inset = kBezel + kMargin;
	return {fLeft + (inset + column * (CModuleScreen::kDotColumns + kColumnGap)) * fPitch,
	        fTop + (inset + row * (CModuleScreen::kDotRows + kRowGap)) * fPitch,
	        CModuleScreen::kDotColumns * fPitch, CModuleScreen::kDotRows * fPitch};
}

picture_rect CModuleGeometry::Dot(int32 column, int32 row, int32 x, int32 y) const
{
	picture_rect cell = Cell(column, row);
	return {cell.x + x * fPitch + fDotInset, cell.y + y * fPitch + fDotInset, fDotSize, fDotSize};
}

void draw_module(cairo_t* cairo, const CModuleScreen& screen, double width, double height)
{
	CModuleGeometry geometry(screen.Columns(), screen.Rows(), width, height);
	module_colours colours = colours_for(screen);
	cairo_save(cairo);
	cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
	fill(cairo, {0, 0, width, height}, colours.bezel);
	fill(cairo, geometry.Glass(), colours.glass);
	for (int32 row = 0; row < screen.Rows(); row++) {
		for (int32 column = 0; column < screen.Columns(); column++) {
			CModuleScreen::Glyph dots = screen.ShownDotsAt(column, row);
			for (int32 y = 0; y < CModuleScreen::kDotRows; y++) {
				for (int32 x = 0; x < CModuleScreen::kDotColumns; x++) {
					bool lit = (dots[y] >> (CModuleScreen::kDotColumns - 1 - x)) & 1;
					fill(cairo, geometry.Dot(column, row, x, y), lit ? colours.lit : colours.unlit);
				}
			}
		}
	}
	cairo_restore(cairo);
}

status_t write_png(const CModuleScreen& screen, const char* path, int32 width, int32 height)
{
	if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
		return B_BAD_VALUE;
	std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
	    cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
	std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo(cairo_create(surface.get()),
	                                                         cairo_destroy);
	draw_module(cairo.get(), screen, width, height);
	cairo_surface_flush(surface.get());
	// Made in memory and written as every output is, so that a FIFO or a full disk is
	// reported rather than waited for or passed over.
	std::string png;
	const cairo_write_func_t append = [](void* target, const unsigned char* data,
	                                     unsigned int length) {
		static_cast<std::string*>(target)->append(reinterpret_cast<const char*>(data), length);
		return CAIRO_STATUS_SUCCESS;
	};
	if (cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS)
		return B_IO_ERROR;
	return write_output_file(path, png);
}
