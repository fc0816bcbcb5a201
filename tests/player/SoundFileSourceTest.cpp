// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/SoundFileSource.h>

#include <tests/harness/ToneFile.h>

#include <tests/harness/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

class SoundFileSourceTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fTemporary.Path().empty());
		fFolder = fTemporary.Path();
	}

	std::string Path(const std::string& name) const { return fFolder + "/" + name; }

	CTemporaryFolder fTemporary;
	std::string fFolder;
};

int64 read_all(IAudioSource& source)
{
	std::vector<float> block(size_t(1000) * source.Channels());
	int64 total = 0;
	while (int64 got = source.Read(block.data(), 1000))
		total += got;
	return total;
}

} // namespace

TEST_F(SoundFileSourceTest, DecodesEveryFormatWithItsTitleTag)
{
	struct Case
	{
		const char* name;
		int format;
		int rate;
		int channels;
	};
	for (const Case& test : {Case{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
	                         Case{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
	                         Case{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2},
	                         Case{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
	                         Case{"eight.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 8}}) {
		SCOPED_TRACE(test.name);
		std::string error;
		ASSERT_TRUE(write_tone_file(Path(test.name), test.format, test.rate,
		                            std::vector<double>(test.channels, 440.0), 0.5, "Tagged tone",
		                            error))
		    << error;
		auto source = CSoundFileSource::Open(Path(test.name), error);
		ASSERT_NE(source, nullptr) << error;
		EXPECT_EQ(source->SampleRate(), test.rate);
		EXPECT_EQ(source->Channels(), test.channels);
		EXPECT_EQ(source->Title(), "Tagged tone");
		// Compressed formats may pad a little at either end.
		EXPECT_NEAR(double(read_all(*source)), test.rate * 0.5, test.rate * 0.1);
	}
}

TEST_F(SoundFileSourceTest, WithoutATitleTagTheFileNameIsTheTitle)
{
	std::string error;
	ASSERT_TRUE(write_tone_file(Path("My Song.final.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000,
	                            {440.0}, 0.1, "", error));
	auto source = CSoundFileSource::Open(Path("My Song.final.wav"), error);
	ASSERT_NE(source, nullptr) << error;
	EXPECT_EQ(source->Title(), "My Song.final");
	EXPECT_EQ(title_from_path("/music/.hidden"), ".hidden");
	EXPECT_EQ(title_from_path("plain"), "plain");
}

// As a media player's title reaches the LCD when the desktop is followed: "Artist - Title".
TEST_F(SoundFileSourceTest, TheTitleNamesTheArtistFromTheTags)
{
	struct Case
	{
		const char* name;
		int format;
		const char* title;
		const char* artist;
		const char* shown;
	};
	for (const Case& test :
	     {Case{"both.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Song", "The Band", "The Band - Song"},
	      Case{"both.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "Song", "The Band",
	           "The Band - Song"},
	      Case{"both.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Song", "The Band", "The Band - Song"},
	      Case{"no title.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "", "The Band",
	           "The Band - no title"},
	      Case{"no artist.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Song", "", "Song"}}) {
		SCOPED_TRACE(test.name);
		std::string error;
		ASSERT_TRUE(write_tone_file(Path(test.name), test.format, 22050, {440.0}, 0.1, test.title,
		                            error, test.artist))
		    << error;
		auto source = CSoundFileSource::Open(Path(test.name), error);
		ASSERT_NE(source, nullptr) << error;
		EXPECT_EQ(source->Title(), test.shown);
	}
}

TEST_F(SoundFileSourceTest, RefusesWhatItCannotPlayAndSaysWhy)
{
	std::string error;
	ASSERT_TRUE(write_tone_file(Path("nine.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000,
	                            std::vector<double>(9, 440.0), 0.1, "", error));
	EXPECT_EQ(CSoundFileSource::Open(Path("nine.wav"), error), nullptr);
	EXPECT_EQ(error, "it has 9 channels; the player plays 1 to 8");

	EXPECT_EQ(CSoundFileSource::Open(Path("missing.wav"), error), nullptr);
	EXPECT_EQ(error, "No such file or directory");

	EXPECT_EQ(CSoundFileSource::Open(fFolder, error), nullptr);
	EXPECT_EQ(error, "Is a directory");

	FILE* junk = fopen(Path("junk.mp3").c_str(), "w");
	fputs("this is not audio at all, not even close", junk);
	fclose(junk);
	EXPECT_EQ(CSoundFileSource::Open(Path("junk.mp3"), error), nullptr);
	EXPECT_EQ(error, "it is not a sound file the player can read");
}

TEST_F(SoundFileSourceTest, AnMp3WithJunkBeforeItsFirstFrameIsKnownByItsName)
{
	// The decoder finds such a stream only when told by the name that it is MP3.
	std::string error;
	ASSERT_TRUE(write_tone_file(Path("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100,
	                            {440.0}, 1.0, "", error))
	    << error;
	std::ifstream tone(Path("tone.mp3"), std::ios::binary);
	std::ofstream(Path("junk-first.mp3"), std::ios::binary)
	    << std::string(300, '\x07') << tone.rdbuf();
	std::unique_ptr<CSoundFileSource> source =
	    CSoundFileSource::Open(Path("junk-first.mp3"), error);
	ASSERT_NE(source, nullptr) << error;
	EXPECT_GT(read_all(*source), 40000);
}
