// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/WindowState.h"

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace glowbar_interface {

namespace {

thread_local BWindow* sWindowOfThisThread = NULL;

} // namespace

BWindow* window_of_this_thread()
{
	return sWindowOfThisThread;
}

void set_window_of_this_thread(BWindow* window)
{
	sWindowOfThisThread = window;
}

cairo_rectangle_int_t pixel_rect(BRect rect)
{
	// Pixel i covers i - 0.5 to i + 0.5, so a rect's edges round to the pixels they run through.
	int x0 = (int)std::floor(rect.left + 0.5f);
	int y0 = (int)std::floor(rect.top + 0.5f);
	int x1 = (int)std::floor(rect.right + 0.5f);
	int y1 = (int)std::floor(rect.bottom + 0.5f);
	return {x0, y0, std::max(x1 - x0 + 1, 0), std::max(y1 - y0 + 1, 0)};
}

CWindowState::CWindowState(BWindow*, BRect frame)
    : fSync(std::make_shared<CSyncPoint>()), fDirty(cairo_region_create()),
      fChanged(cairo_region_create())
{
	cairo_rectangle_int_t size = pixel_rect(frame.OffsetToCopy(0, 0));
	Resize(size.width, size.height);
}

void CWindowState::MakePopup(BWindow* window)
{
	CDisplayServer::Default().SetLookAndFlags(window->fState->fId, window->Look(), window->Flags(),
	                                          true);
}

CWindowState::~CWindowState()
{
	fSync->Close();
}

void CWindowState::Resize(int32 width, int32 height)
{
	width = std::max(width, (int32)1);
	height = std::max(height, (int32)1);
	if (fSurface != NULL && width == fWidth && height == fHeight)
		return;
	fContext.reset();
	fWidth = width;
	fHeight = height;
	fSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
	fContext.reset(cairo_create(fSurface.get()));
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	cairo_set_source_rgb(fContext.get(), panel.red / 255.0, panel.green / 255.0,
	                     panel.blue / 255.0);
	cairo_paint(fContext.get());
	BRect all(0, 0, width - 1, height - 1);
	AddDirty(all);
	AddChanged(all);
}

namespace {

void add_to_region(cairo_region_t* region, BRect rect, int32 width, int32 height)
{
	cairo_rectangle_int_t area = pixel_rect(rect);
	cairo_rectangle_int_t image = {0, 0, width, height};
	cairo_region_ptr part(cairo_region_create_rectangle(&area));
	cairo_region_intersect_rectangle(part.get(), &image);
	cairo_region_union(region, part.get());
}

} // namespace

void CWindowState::AddDirty(BRect windowRect)
{
	add_to_region(fDirty.get(), windowRect, fWidth, fHeight);
}

void CWindowState::AddChanged(BRect windowRect)
{
	add_to_region(fChanged.get(), windowRect, fWidth, fHeight);
}

bool CWindowState::HasDirty() const
{
	return !cairo_region_is_empty(fDirty.get());
}

cairo_region_ptr CWindowState::TakeDirty()
{
	return std::exchange(fDirty, cairo_region_ptr(cairo_region_create()));
}

void CWindowState::Publish()
{
	if (cairo_region_is_empty(fChanged.get()))
		return;
	cairo_rectangle_int_t extents;
	cairo_region_get_extents(fChanged.get(), &extents);
	cairo_surface_flush(fSurface.get());
	CDisplayServer::Default().Publish(fId, cairo_image_surface_get_data(fSurface.get()), fWidth,
	                                  fHeight, cairo_image_surface_get_stride(fSurface.get()),
	                                  extents.x, extents.y, extents.width, extents.height);
	fChanged.reset(cairo_region_create());
}

} // namespace glowbar_interface
