// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's sound from a real PulseAudio server that the test starts in a private folder.

#include <player/desktop/PulseMonitorSource.h>

#include <tests/harness/BandTones.h>
#include <tests/harness/LoudestBand.h>
#include <tests/harness/SoundServer.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/WaitFor.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr bigtime_t kSecond = 1000000;

// The loudest band of each channel of the newest window of what the source gave.
std::vector<int32> loudest_bands(CPulseMonitorSource& source, CBandAnalyzer& analyzer)
{
	std::vector<float> samples(size_t(analyzer.HopSize()) * source.Channels());
	EXPECT_EQ(source.Read(samples.data(), analyzer.HopSize()), analyzer.HopSize());
	analyzer.Push(samples.data(), analyzer.HopSize());
	std::vector<uint8> spectrum(size_t(source.Channels()) * CBandAnalyzer::kBands);
	analyzer.Analyze(spectrum.data());
	std::vector<int32> bands;
	for (int32 channel = 0; channel < source.Channels(); channel++)
		bands.push_back(
		    loudest_band(spectrum.data() + channel * CBandAnalyzer::kBands, CBandAnalyzer::kBands));
	return bands;
}

class PulseMonitorSourceTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(fServer.Start()) << fServer.Log(); }

	bool HearsBands(CPulseMonitorSource& source, const std::vector<int32>& bands)
	{
		return wait_for([&] { return loudest_bands(source, fAnalyzer) == bands; }, 30 * kSecond);
	}

	CTemporaryFolder fRoot;
	CSoundServer fServer{fRoot.Path()};
	CScopedEnvironment fAddress{"PULSE_SERVER", fServer.Address()};
	CBandAnalyzer fAnalyzer{CPulseMonitorSource::kSampleRate, CPulseMonitorSource::kChannels};
};

} // namespace

TEST_F(PulseMonitorSourceTest, RecordsTheDefaultOutputsMonitorOrTheNamedSource)
{
	const std::vector<int32> defaultBands = {20, 45};
	const std::vector<int32> otherBands = {60, 30};
	CTonePlayer toDefault(fServer.Address(), CSoundServer::kDefaultSink,
	                      band_tones(fAnalyzer, defaultBands));
	CTonePlayer toOther(fServer.Address(), CSoundServer::kOtherSink,
	                    band_tones(fAnalyzer, otherBands));
	struct Case
	{
		std::string name;
		std::string recorded;
		std::vector<int32> bands;
	};
	for (const Case& test : {Case{"", "glowbartest.monitor", defaultBands},
	                         Case{"glowbarother.monitor", "glowbarother.monitor", otherBands}}) {
		SCOPED_TRACE(test.recorded);
		std::string error;
		std::unique_ptr<CPulseMonitorSource> source = CPulseMonitorSource::Open(test.name, error);
		ASSERT_NE(source, nullptr) << error;
		EXPECT_EQ(source->SourceName(), test.recorded);
		EXPECT_EQ(source->FrameCount(), -1);
		EXPECT_TRUE(source->Title().empty());
		EXPECT_TRUE(HearsBands(*source, test.bands));
	}
}

TEST_F(PulseMonitorSourceTest, ListsTheServersSourcesWithTheirDescriptions)
{
	std::vector<CPulseMonitorSource::SourceEntry> sources;
	std::string error;
	ASSERT_TRUE(CPulseMonitorSource::ListSources(sources, error)) << error;
	std::vector<std::pair<std::string, std::string>> listed;
	for (const auto& source : sources)
		listed.emplace_back(source.name, source.description);
	EXPECT_NE(std::find(listed.begin(), listed.end(),
	                    std::make_pair(std::string("glowbartest.monitor"),
	                                   std::string("Monitor of Glowbar-test"))),
	          listed.end());
	EXPECT_NE(std::find(listed.begin(), listed.end(),
	                    std::make_pair(std::string("glowbarother.monitor"),
	                                   std::string("Monitor of Glowbar-other"))),
	          listed.end());
}

TEST_F(PulseMonitorSourceTest, SaysWhyItCannotRecordWithinItsTimeOut)
{
	struct Case
	{
		const char* what;
		std::string server; // empty: the test's server
		bool frozen;
		std::string name;
		std::string failure;
	};
	const std::vector<Case> cases = {
	    {"no server", "unix:" + fRoot / "nothing-here", false, "", "no sound server: "},
	    {"unknown source", "", false, "nosuch", "no sound source 'nosuch': "},
	    {"frozen server", "", true, "", "no sound server: no answer within 5 seconds"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		CScopedEnvironment address("PULSE_SERVER",
		                           test.server.empty() ? fServer.Address() : test.server);
		fServer.Freeze(test.frozen);
		const bigtime_t start = system_time();
		std::string error;
		EXPECT_EQ(CPulseMonitorSource::Open(test.name, error), nullptr);
		EXPECT_EQ(error.substr(0, test.failure.size()), test.failure) << error;
		EXPECT_LT(system_time() - start, 15 * kSecond);
		std::vector<CPulseMonitorSource::SourceEntry> sources;
		if (test.server.empty() && !test.frozen)
			continue;
		EXPECT_FALSE(CPulseMonitorSource::ListSources(sources, error));
		EXPECT_EQ(error.substr(0, 17), "no sound server: ") << error;
		fServer.Freeze(false);
	}
}

TEST_F(PulseMonitorSourceTest, GivesSilenceAtTheClocksPaceWhileTheServerIsGoneThenRecordsAgain)
{
	const std::vector<int32> bands = {25, 50};
	std::string error;
	std::unique_ptr<CPulseMonitorSource> source = CPulseMonitorSource::Open("", error);
	ASSERT_NE(source, nullptr) << error;
	{
		CTonePlayer tone(fServer.Address(), CSoundServer::kDefaultSink,
		                 band_tones(fAnalyzer, bands));
		ASSERT_TRUE(HearsBands(*source, bands));
		fServer.Stop();
	}
	ASSERT_TRUE(wait_for([&] { return !source->Recording(); }, 10 * kSecond));
	// Once the window has nothing but silence, no band is loud.
	EXPECT_TRUE(HearsBands(*source, {-1, -1}));

	// Half a second of silence takes about half a second: the reader is held, not spinning.
	const int64 frames = CPulseMonitorSource::kSampleRate / 2;
	std::vector<float> samples(size_t(frames) * CPulseMonitorSource::kChannels, 1.0f);
	const bigtime_t start = system_time();
	for (int64 done = 0; done < frames;)
		done += source->Read(samples.data() + done * CPulseMonitorSource::kChannels,
		                     std::min<int64>(1024, frames - done));
	EXPECT_GE(system_time() - start, 400000);
	EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; }));

	ASSERT_TRUE(fServer.Start()) << fServer.Log();
	CTonePlayer tone(fServer.Address(), CSoundServer::kDefaultSink, band_tones(fAnalyzer, bands));
	EXPECT_TRUE(wait_for([&] { return source->Recording(); }, 30 * kSecond));
	EXPECT_TRUE(HearsBands(*source, bands));
}
