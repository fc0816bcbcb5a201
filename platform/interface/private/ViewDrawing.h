// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// One drawing call of a view: sets the window's cairo context up for the view (origin, clip
// to what the view shows and to the update being drawn) and records what it touched.
// Coordinates are the view's, with pixel centres on integers: the context is shifted by half
// a pixel so that a one-pixel line along y = 3 covers exactly the pixel row 3.

#include <View.h>

#include <cairo.h>

class CViewDrawing
{
public:
	explicit CViewDrawing(const BView* view);
	~CViewDrawing();
	CViewDrawing(const CViewDrawing&) = delete;
	CViewDrawing& operator=(const CViewDrawing&) = delete;

	explicit operator bool() const { return fContext != NULL; }
	cairo_t* Context() const { return fContext; }
	// The source for a pattern in the view's high and low colours.
	void SetSource(const pattern& p);
	void SetColor(rgb_color color);
	// Strokes the current path with the view's pen (size 0 is one pixel).
	void Stroke();

private:
	const BView* fView;
	cairo_t* fContext = NULL;
	BRect fTouched;
};
