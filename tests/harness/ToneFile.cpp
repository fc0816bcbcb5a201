// SPDX-License-Identifier: GPL-2.0-or-later

#include "ToneFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Opens the file, sets the tags, then computes and writes the sines block by block until all
// frames are out or a write falls short. The file is closed on either outcome once it has been
// opened.
bool write_tone_file(const std::string& path, int format, int sampleRate,
                     const std::vector<double>& channelHz, double seconds, const std::string& title,
                     std::string& error, const std::string& artist)
{
	SF_INFO info{};
	info.samplerate = sampleRate;
	info.channels = int(channelHz.size());
	info.format = format;
	SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
	if (file == nullptr) {
		error = sf_strerror(nullptr);
		return false;
	}
	if (!title.empty())
		sf_set_string(file, SF_STR_TITLE, title.c_str());
	if (!artist.empty())
		sf_set_string(file, SF_STR_ARTIST, artist.c_str());
	const sf_count_t frames = sf_count_t(seconds * sampleRate);
	// In blocks: libvorbis's encoder overflows its stack on very long single writes.
	constexpr sf_count_t kBlock = 4096;
	std::vector<float> samples(size_t(kBlock) * info.channels);
	bool written = true;
	// The last block is cut to what remains: 10000 frames go out as 4096, 4096 and 1808.
	for (sf_count_t start = 0; start < frames && written; start += kBlock) {
		const sf_count_t count = std::min(kBlock, frames - start);
		// The phase comes from the frame's place in the whole file, start + i, so the sine runs on
		// without a jump between blocks.
		for (sf_count_t i = 0; i < count; i++)
			for (int c = 0; c < info.channels; c++)
				samples[size_t(i) * info.channels + c] =
				    0.5f * float(std::sin(2.0 * std::numbers::pi * channelHz[c] *
				                          double(start + i) / sampleRate));
		written = sf_writef_float(file, samples.data(), count) == count;
	}
	// Read before sf_close, after which the handle can no longer be asked.
	if (!written)
		error = sf_strerror(file);
	sf_close(file);
	return written;
}
