// SPDX-License-Identifier: GPL-2.0-or-later

#include "PcmFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a written format into a pcm_format and back, and raw bytes in that format into floats.
// parse_pcm_format cuts the text at its first two colons and has parse_number check the rate and
// the channels; ToFloat puts each sample together with little_endian and scales it by its
// encoding's full range. Nothing is kept between calls.
bool parse_number(const std::string& text, int32 lowest, int32 highest, int32& number)
{
	// Digits only, so signs and spaces fail; six of them hold the highest rate, 192000, and cannot
	// overflow an int32.
	if (text.empty() || text.size() > 6 ||
	    text.find_first_not_of("0123456789") != std::string::npos)
		return false;
	number = int32(strtol(text.c_str(), nullptr, 10));
	return number >= lowest && number <= highest;
}

// Fewer than four bytes come back without their sign: FF FF gives 65535, which the caller's int16
// cast turns into -1.
int32 little_endian(const uint8* bytes, int32 count)
{
	uint32 value = 0;
	for (int32 i = count - 1; i >= 0; i--)
		value = value << 8 | bytes[i];
	return int32(value);
}

} // namespace

std::string pcm_format::Text() const
{
	const char* bits = encoding == Encoding::Signed16       ? "16"
	                   : encoding == Encoding::Signed24In32 ? "24"
	                   : encoding == Encoding::Signed32     ? "32"
	                                                        : "f";
	return std::to_string(rate) + ":" + bits + ":" + std::to_string(channels);
}

void pcm_format::ToFloat(const uint8* bytes, size_t count, float* samples) const
{
	switch (encoding) {
	case Encoding::Signed16:
		for (size_t i = 0; i < count; i++)
			samples[i] = float(int16(little_endian(bytes + 2 * i, 2))) / 32768.0f;
		break;
	case Encoding::Signed24In32:
		// Only the low 24 bits count, whatever a writer left in the top byte.
		for (size_t i = 0; i < count; i++)
			samples[i] =
			    float(int32(uint32(little_endian(bytes + 4 * i, 3)) << 8) >> 8) / 8388608.0f;
		break;
	case Encoding::Signed32:
		for (size_t i = 0; i < count; i++)
			samples[i] = float(double(little_endian(bytes + 4 * i, 4)) / 2147483648.0);
		break;
	case Encoding::Float32:
		for (size_t i = 0; i < count; i++) {
			const uint32 bits = uint32(little_endian(bytes + 4 * i, 4));
			float value;
			memcpy(&value, &bits, sizeof value);
			// A damaged stream must not reach the analysis as infinities or NaNs.
			samples[i] = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
		}
		break;
	}
}

bool parse_pcm_format(const std::string& text, pcm_format& format, std::string& error)
{
	// Set before anything is checked, so each early return below already carries the reason;
	// success clears it.
	error = "the format is RATE:BITS:CHANNELS, like 44100:16:2, with a rate of " +
	        std::to_string(pcm_format::kLowestRate) + "-" +
	        std::to_string(pcm_format::kHighestRate) + ", BITS 16, 24, 32 or f and 1-" +
	        std::to_string(pcm_format::kMostChannels) + " channels";
	const size_t first = text.find(':');
	// A third colon stays in the channels text, where parse_number refuses it.
	const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
	if (second == std::string::npos)
		return false;
	// Filled apart from format, which therefore keeps its old value when the text is refused.
	pcm_format parsed;
	const std::string bits = text.substr(first + 1, second - first - 1);
	if (!parse_number(text.substr(0, first), pcm_format::kLowestRate, pcm_format::kHighestRate,
	                  parsed.rate) ||
	    !parse_number(text.substr(second + 1), 1, pcm_format::kMostChannels, parsed.channels))
		return false;
	if (bits == "16")
		parsed.encoding = pcm_format::Encoding::Signed16;
	else if (bits == "24")
		parsed.encoding = pcm_format::Encoding::Signed24In32;
	else if (bits == "32")
		parsed.encoding = pcm_format::Encoding::Signed32;
	else if (bits == "f")
		parsed.encoding = pcm_format::Encoding::Float32;
	else
		return false;
	format = parsed;
	error.clear();
	return true;
}
