// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// How evenly a picture of the module lays out its dots: the picture's pixel columns (or rows)
// that hold part of a dot form runs, one per dot column (or row) of the module; every run
// should be as wide as the others, with one gap inside a cell and one between cells.

#include <SupportDefs.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

// What is uneven about the dots along one direction of a picture, empty when nothing is:
// covered(i) tells whether pixel column (or row) i holds part of a dot; there are `cells` cells
// of `perCell` dots each along that direction.
inline std::string uneven_dots(const std::function<bool(int32)>& covered, int32 length, int32 cells,
                               int32 perCell)
{
	std::vector<int32> sizes, gaps;
	int32 start = -1, lastEnd = -1;
	for (int32 i = 0; i <= length; i++) {
		const bool inDot = i < length && covered(i);
		if (inDot && start < 0) {
			if (lastEnd >= 0)
				gaps.push_back(i - lastEnd);
			start = i;
		} else if (!inDot && start >= 0) {
			sizes.push_back(i - start);
			lastEnd = i;
			start = -1;
		}
	}
	const auto text = [](const std::vector<int32>& values) {
		std::string shown;
		for (int32 value : values)
			shown += " " + std::to_string(value);
		return shown;
	};
	// With no gap inside a cell, the dots of a cell make one run.
	const size_t dots = size_t(cells) * size_t(perCell);
	if (sizes.size() != dots && sizes.size() != size_t(cells))
		return std::to_string(sizes.size()) + " runs of dots for " + std::to_string(dots) +
		       " dots:" + text(sizes);
	if (std::set<int32>(sizes.begin(), sizes.end()).size() != 1)
		return "dots of different sizes:" + text(sizes);
	std::set<int32> inside, between;
	const size_t runsPerCell = sizes.size() / size_t(cells);
	for (size_t i = 0; i < gaps.size(); i++)
		((i + 1) % runsPerCell == 0 ? between : inside).insert(gaps[i]);
	if (inside.size() > 1 || between.size() > 1)
		return "gaps of different widths:" + text(gaps);
	return "";
}
