// SPDX-License-Identifier: GPL-2.0-or-later

#include <player/engine/Player.h>

#include <player/engine/BandAnalyzer.h>
#include <tests/harness/WaitFor.h>

#include <OS.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>

namespace {

// A sine of a given length at 8 kHz.
class CToneSource : public IAudioSource
{
public:
	CToneSource(std::string title, double seconds, double hz = 1000.0)
	    : fTitle(std::move(title)), fFrames(int64(seconds * kRate)), fHz(hz)
	{
	}
	int32 SampleRate() const override { return kRate; }
	int32 Channels() const override { return 1; }
	int64 FrameCount() const override { return fFrames; }
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override
	{
		frames = std::min(frames, fFrames - fPosition);
		for (int64 i = 0; i < frames; i++, fPosition++)
			samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * fHz * fPosition / kRate));
		return frames;
	}

	static constexpr int32 kRate = 8000;

private:
	std::string fTitle;
	int64 fFrames;
	double fHz;
	int64 fPosition = 0;
};

CPlayer::Track tone_track(const std::string& title, double seconds)
{
	return {title, "/music/" + title + ".wav",
	        [=](std::string&) { return std::make_unique<CToneSource>(title, seconds); }};
}

CPlayer::Track broken_track(const std::string& name)
{
	return {name, name, [](std::string& error) {
		        error = "it is broken";
		        return std::unique_ptr<IAudioSource>();
	        }};
}

// Everything the player handed out, for the test thread to look at.
struct Recorded
{
	std::mutex lock;
	std::vector<bigtime_t> frameTimes;  // the frames' own play positions
	std::vector<bigtime_t> deliveredAt; // system_time when each arrived
	std::vector<uint8> peaks;           // each frame's highest band level
	std::vector<std::string> titles;
	std::vector<std::string> songs; // path and length
	std::atomic<bool> finished = false;

	size_t Frames()
	{
		std::lock_guard<std::mutex> guard(lock);
		return frameTimes.size();
	}
};

class PlayerTest : public testing::Test
{
protected:
	std::unique_ptr<CPlayer> Make(std::vector<CPlayer::Track> tracks, CPlayer::Options options = {})
	{
		auto player = std::make_unique<CPlayer>(
		    std::move(tracks), fOutput, fState,
		    [this](const VisAudioInfoStruct& frame) {
			    std::lock_guard<std::mutex> guard(fRecorded.lock);
			    EXPECT_EQ(frame.channels, 1);
			    EXPECT_EQ(frame.bands, CBandAnalyzer::kBands);
			    fRecorded.frameTimes.push_back(frame.time);
			    fRecorded.deliveredAt.push_back(system_time());
			    fRecorded.peaks.push_back(
			        *std::max_element(frame.spectrum, frame.spectrum + frame.bands));
		    },
		    [this](const SongInfoStruct& song) {
			    std::lock_guard<std::mutex> guard(fRecorded.lock);
			    fRecorded.titles.push_back(song.title);
			    fRecorded.songs.push_back(std::string(song.path) + " " +
			                              std::to_string(song.length));
		    },
		    options);
		return player;
	}

	void Start(CPlayer& player)
	{
		player.Start([this] { fRecorded.finished = true; });
	}

	CSilentOutput fOutput;
	CPlayerState fState;
	Recorded fRecorded;
};

} // namespace

TEST_F(PlayerTest, FramesArriveWhenTheirAudioIsHeard)
{
	auto player = Make({tone_track("One second", 1.0)});
	const bigtime_t start = system_time();
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.finished.load(); }));
	player->Wait();
	const bigtime_t took = system_time() - start;

	EXPECT_EQ(player->PlayedCount(), 1);
	EXPECT_GE(took, 950000);
	std::lock_guard<std::mutex> guard(fRecorded.lock);
	EXPECT_EQ(fRecorded.titles, std::vector<std::string>{"One second"});
	EXPECT_EQ(fRecorded.songs, std::vector<std::string>{"/music/One second.wav 1000000"});
	// Sixty a second, the last ones waiting for the end of the window to be heard.
	EXPECT_GE(fRecorded.frameTimes.size(), 55u);
	EXPECT_LE(fRecorded.frameTimes.size(), 61u);
	for (size_t i = 0; i < fRecorded.frameTimes.size(); i++) {
		if (i > 0) {
			EXPECT_GT(fRecorded.frameTimes[i], fRecorded.frameTimes[i - 1]);
		}
		// Never shown before it is heard.
		EXPECT_GE(fRecorded.deliveredAt[i] - start + 2000, fRecorded.frameTimes[i]) << i;
	}
	const CPlayerState::Snapshot state = fState.Get();
	EXPECT_EQ(state.title, "One second");
	EXPECT_EQ(state.total, 1000000);
	EXPECT_EQ(state.track, 1);
	EXPECT_EQ(state.trackCount, 1);
}

TEST_F(PlayerTest, PauseStopsTheClockAndHandsOverSilentFramesUntilPlayResumes)
{
	auto player = Make({tone_track("Long", 30.0)});
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= 5; }));
	player->TogglePause();
	ASSERT_TRUE(wait_for([&] { return fState.Get().paused; }));
	const size_t framesWhenPaused = fRecorded.Frames();
	const bigtime_t elapsedWhenPaused = fState.Get().elapsed;
	const bigtime_t pausedAt = system_time();

	// Silent frames keep coming, so that bars fall, but never faster than the frame rate.
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= framesWhenPaused + 15; }));
	const bigtime_t pausedFor = system_time() - pausedAt;
	EXPECT_EQ(fState.Get().elapsed, elapsedWhenPaused);
	{
		std::lock_guard<std::mutex> guard(fRecorded.lock);
		const size_t silent = fRecorded.peaks.size() - framesWhenPaused;
		EXPECT_LE(silent, size_t(pausedFor * 60 / 1000000 + 2));
		for (size_t i = framesWhenPaused; i < fRecorded.peaks.size(); i++)
			EXPECT_EQ(fRecorded.peaks[i], 0) << i;
		EXPECT_GT(
		    *std::max_element(fRecorded.peaks.begin(), fRecorded.peaks.begin() + framesWhenPaused),
		    0);
	}

	player->TogglePause();
	ASSERT_TRUE(wait_for([&] { return !fState.Get().paused; }));
	const size_t framesWhenResumed = fRecorded.Frames();
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= framesWhenResumed + 5; }));
	{
		std::lock_guard<std::mutex> guard(fRecorded.lock);
		EXPECT_GT(fRecorded.peaks.back(), 0);
	}
	player->Quit();
	player->Wait();
	EXPECT_TRUE(fRecorded.finished);
}

TEST_F(PlayerTest, ARepeatingTrackStartsAgainUntilTheDurationEndsIt)
{
	CPlayer::Options options;
	options.duration = 700000;
	CPlayer::Track repeating = tone_track("Loop", 0.2);
	repeating.repeats = true;
	auto player = Make({repeating, tone_track("Never", 1.0)}, options);
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.finished.load(); }));
	player->Wait();
	std::lock_guard<std::mutex> guard(fRecorded.lock);
	EXPECT_EQ(fRecorded.titles, (std::vector<std::string>{"Loop", "Loop", "Loop", "Loop"}));
	EXPECT_EQ(fState.Get().track, 1);
}

TEST_F(PlayerTest, SkipsTracksThatCannotBeOpenedAndMovesOnWhenAsked)
{
	auto player =
	    Make({broken_track("bad.wav"), tone_track("Long", 30.0), tone_track("Short", 0.2)});
	testing::internal::CaptureStderr();
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= 3; }));
	player->Next();
	ASSERT_TRUE(wait_for([&] { return fRecorded.finished.load(); }));
	player->Wait();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "glowbar-player: cannot play 'bad.wav': it is broken\n");
	EXPECT_EQ(player->PlayedCount(), 2);
	std::lock_guard<std::mutex> guard(fRecorded.lock);
	EXPECT_EQ(fRecorded.titles, (std::vector<std::string>{"Long", "Short"}));
	EXPECT_EQ(fState.Get().track, 3);
}

TEST_F(PlayerTest, StopsAfterTheDurationAcrossTracksAndServesTheGivenTitle)
{
	CPlayer::Options options;
	options.duration = 500000;
	options.title = "Fixed";
	auto player = Make({tone_track("First", 0.3), tone_track("Second", 30.0)}, options);
	const bigtime_t start = system_time();
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.finished.load(); }));
	player->Wait();
	const bigtime_t took = system_time() - start;
	EXPECT_GE(took, 480000);
	EXPECT_LT(took, 5000000);
	EXPECT_EQ(player->PlayedCount(), 2);
	std::lock_guard<std::mutex> guard(fRecorded.lock);
	EXPECT_EQ(fRecorded.titles, (std::vector<std::string>{"Fixed", "Fixed"}));
	// The second track was heard for the remaining fifth of a second.
	EXPECT_LE(fRecorded.frameTimes.back(), 220000);
}

TEST_F(PlayerTest, QuitEndsPlaybackAtOnce)
{
	auto player = Make({tone_track("Long", 30.0), tone_track("Never", 1.0)});
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= 1; }));
	const bigtime_t asked = system_time();
	player->Quit();
	player->Wait();
	EXPECT_LT(system_time() - asked, 1000000);
	EXPECT_EQ(player->PlayedCount(), 1);
}

namespace {

// A source without an end that gives its sound at the pace it is heard, as a followed one does.
class CEndlessSource : public IAudioSource
{
public:
	int32 SampleRate() const override { return CToneSource::kRate; }
	int32 Channels() const override { return 1; }
	int64 FrameCount() const override { return -1; }
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override
	{
		std::fill_n(samples, frames, 0.0f);
		snooze(frames * 1000000 / CToneSource::kRate);
		return frames;
	}

private:
	std::string fTitle;
};

} // namespace

TEST_F(PlayerTest, BackGoesToTheTrackBeforeAndPassesTracksThatCannotBePlayed)
{
	auto player = Make({tone_track("A", 30.0), broken_track("bad.wav"), tone_track("B", 30.0),
	                    tone_track("C", 30.0)});
	testing::internal::CaptureStderr();
	Start(*player);
	const auto titles = [&] {
		std::lock_guard<std::mutex> guard(fRecorded.lock);
		return fRecorded.titles;
	};
	// Each step waits for the track it leads to.
	const std::vector<std::pair<void (CPlayer::*)(), std::string>> steps = {
	    {&CPlayer::Previous, "A"}, // the first track starts again
	    {&CPlayer::Next, "B"},     // past the one that cannot be played
	    {&CPlayer::Next, "C"},     {&CPlayer::Previous, "B"},
	    {&CPlayer::Previous, "A"}, // back past it as well
	};
	std::vector<std::string> expected = {"A"};
	ASSERT_TRUE(wait_for([&] { return titles() == expected; }));
	for (const auto& [step, title] : steps) {
		EXPECT_TRUE(player->HasNext());
		((*player).*step)();
		expected.push_back(title);
		ASSERT_TRUE(wait_for([&] { return titles() == expected; })) << title;
	}
	player->Quit();
	player->Wait();
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
	          "glowbar-player: cannot play 'bad.wav': it is broken\n"
	          "glowbar-player: cannot play 'bad.wav': it is broken\n");
	EXPECT_FALSE(fState.Get().ended);
}

TEST_F(PlayerTest, NextOnTheLastTrackEndsThePlayerAndTheStateSaysSo)
{
	auto player = Make({tone_track("A", 0.2), tone_track("Last", 30.0)});
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fState.Get().title == "Last"; }));
	EXPECT_FALSE(fState.Get().ended);
	player->Next();
	ASSERT_TRUE(wait_for([&] { return fRecorded.finished.load(); }));
	player->Wait();
	EXPECT_TRUE(fState.Get().ended);
}

TEST_F(PlayerTest, AnEndlessTrackHasNoNextTrack)
{
	auto player = Make({{"followed", "", [](std::string&) -> std::unique_ptr<IAudioSource> {
		                     return std::make_unique<CEndlessSource>();
	                     }}});
	Start(*player);
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= 2; }));
	EXPECT_FALSE(player->HasNext());
	player->Next();
	// Frames go on coming from the same track.
	const size_t before = fRecorded.Frames();
	ASSERT_TRUE(wait_for([&] { return fRecorded.Frames() >= before + 10; }));
	EXPECT_FALSE(fRecorded.finished.load());
	EXPECT_EQ(fState.Get().track, 1);
	player->Quit();
	player->Wait();
}
