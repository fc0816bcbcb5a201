// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleScreen.h>

#include <SupportDefs.h>

#include <cairo.h>

struct picture_rect
{
	double x;
	double y;
	double width;
	double height;
};

struct picture_colour
{
	double red;
	double green;
	double blue;
};

// The colours a module shows in its present state: a green backlight scaled by its brightness,
// dark lit dots, faint unlit ones; with the backlight off, a dark glass.
struct module_colours
{
	picture_colour bezel;
	picture_colour glass;
	picture_colour lit;
	picture_colour unlit;
};

module_colours colours_for(const CModuleScreen& screen);

// Where a module's parts lie in a picture of a given size: a bezel around the glass, cells of
// 5x8 dots with a dot's width between cells and two between rows. The layout keeps its shape
// and is centred in the picture; from a pixel a dot up, the pitch is whole pixels and every dot
// and every gap the same size.
class CModuleGeometry
{
public:
	CModuleGeometry(int32 columns, int32 rows, double width, double height);
	// The picture size at which a dot pitch is `pitch` pixels.
	static void SizeFor(int32 columns, int32 rows, double pitch, int32& width, int32& height);

	picture_rect Glass() const;
	picture_rect Cell(int32 column, int32 row) const;
	// Dot x (0-4, left to right) and y (0-7, top down) of a cell.
	picture_rect Dot(int32 column, int32 row, int32 x, int32 y) const;
	double Pitch() const { return fPitch; }

private:
	int32 fColumns;
	int32 fRows;
	double fPitch;
	double fDotSize;
	double fDotInset; // from a dot's pitch square to the dot
	double fLeft;
	double fTop;
};

// Draws the module into (0, 0, width, height) of any Cairo context: the PNG writer and window
// views share it.
void draw_module(cairo_t* cairo, const CModuleScreen& screen, double width, double height);

// The largest picture side write_png draws, in pixels.
constexpr int32 kMaxPictureSide = 16384;

status_t write_png(const CModuleScreen& screen, const char* path, int32 width, int32 height);
