// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/BandAnalyzer.h>

#include <vector>

// A tone in the middle of each band, so that the analysis of what is heard names that band.
inline std::vector<double> band_tones(const CBandAnalyzer& analyzer,
                                      const std::vector<int32>& bands)
{
	std::vector<double> tones;
	for (int32 band : bands)
		tones.push_back(0.5 * (analyzer.BandLowHz(band) + analyzer.BandHighHz(band)));
	return tones;
}
