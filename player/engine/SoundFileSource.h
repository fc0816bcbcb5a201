// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/AudioSource.h>

#include <memory>

struct sf_private_tag;

// A file decoded by libsndfile: WAV, FLAC, Ogg Vorbis, MP3 and whatever else the library
// reads. The title comes from the file's tags (title_from_tags).
class CSoundFileSource : public IAudioSource
{
public:
	static constexpr int32 kMaxChannels = 8;

	// Opens path for playing; on failure returns null and says why in error.
	static std::unique_ptr<CSoundFileSource> Open(const std::string& path, std::string& error);
	~CSoundFileSource() override;

	int32 SampleRate() const override { return fSampleRate; }
	int32 Channels() const override { return fChannels; }
	int64 FrameCount() const override { return fFrameCount; }
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override;

private:
	CSoundFileSource(sf_private_tag* file, int32 sampleRate, int32 channels, int64 frameCount,
	                 std::string title, bool mpeg);

	sf_private_tag* fFile;
	int32 fSampleRate;
	int32 fChannels;
	int64 fFrameCount;
	std::string fTitle;
	bool fMpeg; // decoded by libmpg123, which writes notes to standard error
};

// The title shown for a file without a title tag: its name without folder and extension.
std::string title_from_path(const std::string& path);
// The title shown for a file: "Artist - Title" from its tags, as the desktop's media players
// give it; the title alone without an artist, and the file's name in place of a missing title.
std::string title_from_tags(const char* artist, const char* title, const std::string& path);
