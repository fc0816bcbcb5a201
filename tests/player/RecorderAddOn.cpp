// SPDX-License-Identifier: GPL-2.0-or-later
// A visualization add-on for tests: it records every call the player makes, one line each,
// in the file named by GLOWBAR_RECORDER_LOG, so a test can check the calling order, count the
// frames and see what they held.

#include <player/sdk/VisualizationPlugin.h>
#include <tests/harness/LoudestBand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void record(const std::string& line)
{
	const char* path = getenv("GLOWBAR_RECORDER_LOG");
	if (path == nullptr)
		return;
	const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	const std::string text = line + "\n";
	// One write per line, so a reader never sees half of one.
	(void)!write(fd, text.data(), text.size());
	close(fd);
}

class CRecorderPlugin : public VisualizationPlugin
{
public:
	CRecorderPlugin() : VisualizationPlugin("Recorder") { record("new"); }
	~CRecorderPlugin() override { record("delete"); }

	bool Init() override
	{
		record("init");
		return true;
	}
	void Cleanup() override { record("cleanup"); }
	bool About(bool question) override
	{
		if (!question)
			record("about");
		return true;
	}
	bool Prefs(bool question) override
	{
		if (!question)
			record("prefs");
		return true;
	}
	uint32 GetFlags() override { return 1; }
	void SongInfo(SongInfoStruct* song) override { record(std::string("song ") + song->title); }

	// "render CHANNELS TIME LOUDEST-BAND-OF-EACH-CHANNEL...", 0 for a silent channel.
	bool Render(const VisAudioInfoStruct* frame) override
	{
		std::string line =
		    "render " + std::to_string(frame->channels) + " " + std::to_string(frame->time);
		for (int32 c = 0; c < frame->channels; c++) {
			const int32 loudest =
			    loudest_band(frame->spectrum + c * kVisSpectrumBands, kVisSpectrumBands);
			line += " " + std::to_string(std::max(0, loudest));
		}
		record(line);
		return true;
	}
};

} // namespace

extern "C" VIS_PLUGIN_EXPORT VisualizationPlugin* NewPlugin(int32* interfaceVersion)
{
	*interfaceVersion = kVisPluginInterfaceVersion;
	return new CRecorderPlugin;
}
