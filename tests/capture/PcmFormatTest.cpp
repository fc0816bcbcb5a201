// SPDX-License-Identifier: GPL-2.0-or-later
// The raw PCM formats that pipes carry: how they are written and what their bytes mean.

#include <player/capture/PcmFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Parses format texts into a pcm_format and has it turn raw bytes into float levels. The first
// test checks the fields, the round trip back to text and the refusals. The second relies on that
// parsing to get a format for each byte table, then compares the levels exactly.
TEST(PcmFormatTest, ReadsTheFormatsMpdWritesAndRefusesTheRest)
{
	const struct
	{
		const char* text;
		int32 rate;
		pcm_format::Encoding encoding;
		int32 channels;
	} valid[] = {
	    {"44100:16:2", 44100, pcm_format::Encoding::Signed16, 2},
	    {"48000:24:2", 48000, pcm_format::Encoding::Signed24In32, 2},
	    {"8000:32:1", 8000, pcm_format::Encoding::Signed32, 1},
	    {"192000:f:8", 192000, pcm_format::Encoding::Float32, 8},
	};
	// Text() must give back the very text that was parsed, so each valid entry is written in the
	// form Text() uses.
	for (const auto& test : valid) {
		SCOPED_TRACE(test.text);
		pcm_format format;
		std::string error;
		ASSERT_TRUE(parse_pcm_format(test.text, format, error)) << error;
		EXPECT_EQ(format.rate, test.rate);
		EXPECT_EQ(format.encoding, test.encoding);
		EXPECT_EQ(format.channels, test.channels);
		EXPECT_EQ(format.Text(), test.text);
	}
	// Several of these lie one step outside what is accepted: 7999 and 192001 next to the rates
	// 8000 and 192000, and 9 channels next to 8. The letter for floats counts only in lower case.
	for (const char* text :
	     {"7999:16:2", "192001:16:2", "44100:8:2", "44100:16:0", "44100:16:9", "44100:16",
	      "44100:16:2:1", "*:16:2", "44100:F:2", "", "-44100:16:2", "44100::2"}) {
		SCOPED_TRACE(text);
		pcm_format format;
		std::string error;
		EXPECT_FALSE(parse_pcm_format(text, format, error));
		EXPECT_NE(error.find("RATE:BITS:CHANNELS"), std::string::npos) << error;
	}
}

TEST(PcmFormatTest, TurnsLittleEndianSamplesIntoLevels)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float infinity = std::numeric_limits<float>::infinity();
	const auto float_bytes = [](float value) {
		uint8 bytes[4];
		memcpy(bytes, &value, 4);
		return std::vector<uint8>(bytes, bytes + 4);
	};
	// Worked out for 16 bits: the bytes 0x00, 0x40 are 0x4000, or 16384, and 16384 / 32768 is 0.5.
	const struct
	{
		const char* format;
		std::vector<uint8> bytes;
		std::vector<float> levels;
	} cases[] = {
	    {"44100:16:1",
	     {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40, 0xFF, 0xFF},
	     {-1.0f, 32767 / 32768.0f, 0.5f, -1 / 32768.0f}},
	    // MPD's 24 bits in 32: the top byte does not count.
	    {"44100:24:1",
	     {0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x12},
	     {-1.0f, 0.5f, -1 / 8388608.0f}},
	    {"44100:32:1", {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.format);
		pcm_format format;
		std::string error;
		ASSERT_TRUE(parse_pcm_format(test.format, format, error));
		std::vector<float> levels(test.levels.size());
		format.ToFloat(test.bytes.data(), levels.size(), levels.data());
		// Exact comparison works because the divisors are powers of two and these values fit a
		// float without rounding.
		EXPECT_EQ(levels, test.levels);
	}

	// Floats as they are, but what is no level cannot reach the analysis.
	pcm_format format;
	std::string error;
	ASSERT_TRUE(parse_pcm_format("44100:f:1", format, error));
	std::vector<uint8> bytes;
	for (float value : {0.25f, -0.75f, nan, infinity, -infinity, 3.0f})
		for (uint8 byte : float_bytes(value))
			bytes.push_back(byte);
	std::vector<float> levels(6);
	format.ToFloat(bytes.data(), levels.size(), levels.data());
	// NaN must become a number, here 0: NaN equals nothing, not even itself. The infinities and
	// 3.0 end at the nearer limit, -1 or 1.
	EXPECT_EQ(levels, (std::vector<float>{0.25f, -0.75f, 0.0f, 1.0f, -1.0f, 1.0f}));
}
