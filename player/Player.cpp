#include "Player.h"

#include "BandAnalyzer.h"
#include "StatusText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

namespace {

// How far the player writes ahead of what is heard.
constexpr bigtime_t kWriteAhead = 200000;
// The longest the thread sleeps without looking at the clock.
constexpr bigtime_t kLongestWait = 20000;

struct PendingFrame
{
	int64 heardAt; // the frame of the track at the centre of the analysed window
	std::vector<uint8> spectrum;
};

bigtime_t frames_to_time(int64 frames, int32 sampleRate)
{
	return frames * 1000000 / sampleRate;
}

} // namespace

CPlayer::CPlayer(std::vector<Track> tracks, IAudioOutput& output, CPlayerState& state,
                 FrameSink frames, SongSink songs, Options options)
    : fTracks(std::move(tracks)), fOutput(output), fState(state), fFrames(std::move(frames)),
      fSongs(std::move(songs)), fOptions(std::move(options))
{
}

CPlayer::~CPlayer()
{
	Quit();
	Wait();
}

void CPlayer::Start(std::function<void()> finished)
{
	fThread = std::thread(&CPlayer::Run, this, std::move(finished));
}

void CPlayer::TogglePause()
{
	std::lock_guard<std::mutex> lock(fLock);
	fPauseWanted = !fPauseWanted;
	fWake.notify_all();
}

void CPlayer::Next()
{
	std::lock_guard<std::mutex> lock(fLock);
	fNext = true;
	fWake.notify_all();
}

void CPlayer::Quit()
{
	std::lock_guard<std::mutex> lock(fLock);
	fQuit = true;
	fWake.notify_all();
}

void CPlayer::Wait()
{
	if (fThread.joinable())
		fThread.join();
}

void CPlayer::Run(std::function<void()> finished)
{
	const int32 count = int32(fTracks.size());
	for (int32 index = 0; index < count; index++) {
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fQuit)
				break;
			fNext = false;
		}
		std::string error;
		std::unique_ptr<IAudioSource> source = fTracks[index].open(error);
		if (source == nullptr) {
			fprintf(stderr, "glowbar-player: cannot play '%s': %s\n", fTracks[index].name.c_str(),
			        error.c_str());
			continue;
		}
		fPlayedCount++;
		if (Play(*source, index + 1) == TrackEnd::Stopped)
			break;
	}
	if (finished)
		finished();
}

CPlayer::TrackEnd CPlayer::Play(IAudioSource& source, int32 trackNumber)
{
	const int32 rate = source.SampleRate();
	const int32 channels = source.Channels();
	CBandAnalyzer analyzer(rate, channels);
	const int32 hop = analyzer.HopSize();
	std::vector<float> samples(size_t(hop) * channels);
	std::deque<PendingFrame> pending;

	const std::string& title = fOptions.title.empty() ? source.Title() : fOptions.title;
	const int64 length = source.FrameCount();
	// An endless source is live: its Read waits until its sound has been heard, so the thread
	// reads one hop a turn and waits for nothing else.
	const bool live = length < 0;
	fState.SetTrack(title, length >= 0 ? frames_to_time(length, rate) : -1, trackNumber,
	                int32(fTracks.size()));
	if (fSongs) {
		const SongInfoStruct song{title.c_str(), fTracks[trackNumber - 1].path.c_str(),
		                          std::max<bigtime_t>(0, fState.Get().total)};
		fSongs(song);
	}
	if (fOptions.verbose)
		fprintf(stderr, "glowbar-player: playing '%s': %d Hz, %d channels, %s\n", title.c_str(),
		        rate, channels, format_play_time(fState.Get().total).c_str());
	fOutput.Begin(rate, channels);

	const int64 writeAhead = kWriteAhead * rate / 1000000;
	int64 written = 0;
	int64 frameNumber = 0;
	bool paused = false;
	bool ended = false;
	while (true) {
		bool pauseWanted;
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fQuit)
				return TrackEnd::Stopped;
			if (fNext) {
				fNext = false;
				fPlayedTime += frames_to_time(fOutput.HeardFrames(), rate);
				return TrackEnd::Skipped;
			}
			pauseWanted = fPauseWanted;
		}
		if (pauseWanted != paused) {
			paused = pauseWanted;
			fOutput.SetPaused(paused);
			fState.SetPaused(paused);
		}

		const int64 heard = fOutput.HeardFrames();
		const bigtime_t heardTime = frames_to_time(heard, rate);
		fState.SetElapsed(heardTime);
		if (fOptions.duration >= 0 && fPlayedTime + heardTime >= fOptions.duration)
			return TrackEnd::Stopped;

		bool readLive = false;
		while (!ended && written - heard < writeAhead) {
			const int64 got = source.Read(samples.data(), hop);
			if (got <= 0) {
				ended = true;
				break;
			}
			analyzer.Push(samples.data(), int32(got));
			fOutput.Write(samples.data(), int32(got));
			written += got;
			PendingFrame frame{std::max<int64>(0, written - analyzer.WindowSize() / 2),
			                   std::vector<uint8>(size_t(channels) * CBandAnalyzer::kBands)};
			analyzer.Analyze(frame.spectrum.data());
			pending.push_back(std::move(frame));
			if (live) {
				readLive = true;
				break;
			}
		}

		// When the thread falls behind, only the newest frame that is due still matters.
		while (pending.size() > 1 && pending[1].heardAt <= heard)
			pending.pop_front();
		if (!paused && !pending.empty() && pending.front().heardAt <= heard) {
			const PendingFrame& due = pending.front();
			const VisAudioInfoStruct info{frames_to_time(due.heardAt, rate), frameNumber++,
			                              channels, CBandAnalyzer::kBands, due.spectrum.data()};
			if (fFrames)
				fFrames(info);
			pending.pop_front();
		}

		if (ended && pending.empty() && heard >= written) {
			fPlayedTime += heardTime;
			return TrackEnd::Finished;
		}

		if (readLive)
			continue;
		bigtime_t wait = kLongestWait;
		if (!paused && !pending.empty())
			wait = std::clamp<bigtime_t>(frames_to_time(pending.front().heardAt - heard, rate),
			                             1000, kLongestWait);
		std::unique_lock<std::mutex> lock(fLock);
		fWake.wait_for(lock, std::chrono::microseconds(wait), [this, pauseWanted] {
			return fQuit || fNext || fPauseWanted != pauseWanted;
		});
	}
}
