// SPDX-License-Identifier: GPL-2.0-or-later

#include "DemoPlayback.h"

#include <player/engine/BandAnalyzer.h>
#include <player/engine/DemoSource.h>

#include <OS.h>

#include <vector>

bigtime_t play_demo(VisualizationPlugin& plugin, bigtime_t playTime)
{
	CDemoSource demo;
	CBandAnalyzer analyzer(demo.SampleRate(), demo.Channels());
	std::vector<float> samples(size_t(analyzer.HopSize()) * demo.Channels());
	std::vector<uint8> spectrum(size_t(CBandAnalyzer::kBands) * demo.Channels());
	VisAudioInfoStruct frame = {};
	frame.channels = demo.Channels();
	frame.bands = kVisSpectrumBands;
	frame.spectrum = spectrum.data();

	const bigtime_t start = system_time();
	bigtime_t played = 0;
	const bigtime_t hop = bigtime_t(analyzer.HopSize()) * 1000000 / demo.SampleRate();
	while (played < playTime) {
		demo.Read(samples.data(), analyzer.HopSize());
		analyzer.Push(samples.data(), analyzer.HopSize());
		analyzer.Analyze(spectrum.data());
		frame.time = played;
		plugin.Render(&frame);
		played += hop;
		snooze_until(start + played, B_SYSTEM_TIMEBASE);
	}
	return played;
}
