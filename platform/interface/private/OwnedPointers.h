// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Owners of the C libraries' objects (Cairo here, SDL in the display thread): each frees its
// object with the library's own call when it goes.

#include <cairo.h>

#include <memory>

namespace glowbar_interface {

template <auto Free> struct free_with
{
	template <typename T> void operator()(T* object) const
	{
		if (object != nullptr)
			Free(object);
	}
};

using cairo_ptr = std::unique_ptr<cairo_t, free_with<cairo_destroy>>;
using cairo_surface_ptr = std::unique_ptr<cairo_surface_t, free_with<cairo_surface_destroy>>;
using cairo_pattern_ptr = std::unique_ptr<cairo_pattern_t, free_with<cairo_pattern_destroy>>;
using cairo_region_ptr = std::unique_ptr<cairo_region_t, free_with<cairo_region_destroy>>;

} // namespace glowbar_interface
