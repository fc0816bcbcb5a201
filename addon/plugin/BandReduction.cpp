// SPDX-License-Identifier: GPL-2.0-or-later

#include "BandReduction.h"

#include <algorithm>

void reduce_spectrum(const VisAudioInfoStruct& frame, uint8* levels, int32 width)
{
	const int32 step = width > 0 ? kVisSpectrumBands / width : 0;
	// 64 bits: a frame may carry more channels than a 32-bit band total or offset can count.
	const int64 divisor = frame.channels > 0 ? int64(step) * frame.channels : 0;
	for (int32 column = 0; column < width; column++) {
		if (divisor == 0) {
			levels[column] = 0;
			continue;
		}
		int64 sum = 0;
		for (int64 channel = 0; channel < frame.channels; channel++) {
			const uint8* bands = frame.spectrum + channel * kVisSpectrumBands + column * step;
			for (int32 band = 0; band < step; band++)
				sum += bands[band];
		}
		const int64 fallen = levels[column] - kLevelFall;
		levels[column] = static_cast<uint8>(std::max(fallen, sum / divisor));
	}
}
