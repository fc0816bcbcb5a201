// SPDX-License-Identifier: GPL-2.0-or-later

#include "Player.h"

#include <player/engine/BandAnalyzer.h>
#include <player/engine/StatusText.h>

#include <OS.h>
#include <TerminalText.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// How far the player writes ahead of what is heard.
constexpr bigtime_t kWriteAhead = 200000;
// The longest the thread sleeps without looking at the clock.
constexpr bigtime_t kLongestWait = 20000;

bigtime_t frames_to_time(int64 frames, int32 sampleRate)
{
	return frames * 1000000 / sampleRate;
}

// The analysed frames waiting to be heard, oldest first: a ring whose spectra are made once
// for the track and filled again and again, so that playing allocates nothing per frame. The
// write-ahead bounds how many wait; a ring that fills up anyway grows.
class CPendingFrames
{
public:
	struct Frame
	{
		int64 heardAt; // the frame of the track at the centre of the analysed window
		std::vector<uint8> spectrum;
	};

	CPendingFrames(size_t capacity, size_t spectrumSize) : fSpectrumSize(spectrumSize)
	{
		Grow(capacity);
	}

	bool Empty() const { return fCount == 0; }
	size_t Size() const { return fCount; }
	const Frame& operator[](size_t index) const { return fRing[(fHead + index) % fRing.size()]; }
	// A slot at the end, its spectrum of the old contents, to be filled by the caller.
	Frame& PushBack()
	{
		if (fCount == fRing.size())
			Grow(fRing.size() * 2);
		fCount++;
		return fRing[(fHead + fCount - 1) % fRing.size()];
	}
	void PopFront()
	{
		fHead = (fHead + 1) % fRing.size();
		fCount--;
	}

private:
	void Grow(size_t capacity)
	{
		std::vector<Frame> ring;
		ring.reserve(capacity);
		for (size_t i = 0; i < fCount; i++)
			ring.push_back(std::move(fRing[(fHead + i) % fRing.size()]));
		while (ring.size() < capacity)
			ring.push_back({0, std::vector<uint8>(fSpectrumSize)});
		fRing = std::move(ring);
		fHead = 0;
	}

	size_t fSpectrumSize;
	std::vector<Frame> fRing;
	size_t fHead = 0;
	size_t fCount = 0;
};

} // namespace

// What the player's thread keeps while it plays one track.
struct CPlayer::TrackRun
{
	TrackRun(IAudioSource& playing, std::optional<float> gainDb)
	    : source(playing), rate(playing.SampleRate()), channels(playing.Channels()),
	      analyzer(rate, channels, gainDb), hop(analyzer.HopSize()),
	      hopTime(std::max<bigtime_t>(1, frames_to_time(hop, rate))),
	      writeAhead(kWriteAhead * rate / 1000000), live(playing.FrameCount() < 0),
	      samples(size_t(hop) * channels),
	      pending(size_t(writeAhead / hop + 2), size_t(channels) * CBandAnalyzer::kBands),
	      silence(size_t(channels) * CBandAnalyzer::kBands, 0)
	{
	}

	IAudioSource& source;
	const int32 rate;
	const int32 channels;
	CBandAnalyzer analyzer;
	const int32 hop;
	const bigtime_t hopTime;
	const int64 writeAhead;
	// An endless source is live: its Read waits until its sound has been heard, so the thread
	// reads one hop a turn and waits for nothing else.
	const bool live;
	std::vector<float> samples;
	CPendingFrames pending;
	const std::vector<uint8> silence;
	int64 written = 0;
	int64 frameNumber = 0;
	bool paused = false;
	bool ended = false;
	bigtime_t nextSilentFrame = 0; // system time; while paused
};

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

void CPlayer::SetPaused(bool paused)
{
	std::lock_guard<std::mutex> lock(fLock);
	fPauseWanted = paused;
	fWake.notify_all();
}

void CPlayer::Next()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fEndless)
		return;
	fSkip = 1;
	fWake.notify_all();
}

void CPlayer::Previous()
{
	std::lock_guard<std::mutex> lock(fLock);
	fSkip = -1;
	fWake.notify_all();
}

bool CPlayer::HasNext() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return !fEndless;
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
	int32 index = 0;
	int32 step = 1; // the way the user went last, for passing a track that cannot be played
	bool stopped = false;
	while (index < count) {
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fQuit)
				break;
			fSkip = 0;
		}
		const TrackEnd end = PlayTrack(index);
		if (end == TrackEnd::Stopped) {
			stopped = true;
			break;
		}
		if (end == TrackEnd::Back) {
			step = -1;
			index = std::max(0, index - 1);
		} else if (end == TrackEnd::Unplayable) {
			// Back past the first track, on forwards from it.
			if (index + step < 0)
				step = 1;
			index += step;
		} else if (end != TrackEnd::Finished || !fTracks[index].repeats) {
			step = 1;
			index++;
		}
	}
	if (!stopped && index >= count)
		fState.SetEnded();
	if (finished)
		finished();
}

CPlayer::TrackEnd CPlayer::PlayTrack(int32 index)
{
	std::string error;
	std::unique_ptr<IAudioSource> source = fTracks[index].open(error);
	if (source == nullptr) {
		fprintf(stderr, "glowbar-player: cannot play '%s': %s\n",
		        terminal_text(fTracks[index].name).c_str(), terminal_text(error).c_str());
		return TrackEnd::Unplayable;
	}
	fPlayedCount++;
	return Play(*source, index + 1);
}

CPlayer::TrackEnd CPlayer::Play(IAudioSource& source, int32 trackNumber)
{
	TrackRun track(source, fOptions.gainDb);
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEndless = track.live;
		// A next track asked for before it was known that none comes after this one.
		if (fEndless && fSkip > 0)
			fSkip = 0;
	}
	Announce(track, trackNumber);
	while (true) {
		const Controls controls = TakeControls();
		if (controls.quit)
			return TrackEnd::Stopped;
		if (controls.skip != 0) {
			fPlayedTime += frames_to_time(fOutput.HeardFrames(), track.rate);
			return controls.skip > 0 ? TrackEnd::Skipped : TrackEnd::Back;
		}
		if (controls.pauseWanted != track.paused) {
			track.paused = controls.pauseWanted;
			track.nextSilentFrame = system_time();
			fOutput.SetPaused(track.paused);
			fState.SetPaused(track.paused);
		}

		const int64 heard = fOutput.HeardFrames();
		const bigtime_t heardTime = frames_to_time(heard, track.rate);
		fState.SetElapsed(heardTime);
		if (fOptions.duration >= 0 && fPlayedTime + heardTime >= fOptions.duration)
			return TrackEnd::Stopped;

		const bool readLive = ReadAhead(track, heard);
		HandOverFrame(track, heard);
		if (track.ended && track.pending.Empty() && heard >= track.written) {
			fPlayedTime += heardTime;
			return TrackEnd::Finished;
		}
		if (!readLive)
			WaitForWork(track, heard, controls.pauseWanted);
	}
}

void CPlayer::Announce(TrackRun& track, int32 trackNumber)
{
	const std::string& title = fOptions.title.empty() ? track.source.Title() : fOptions.title;
	const int64 length = track.source.FrameCount();
	fState.SetTrack(title, length >= 0 ? frames_to_time(length, track.rate) : -1, trackNumber,
	                int32(fTracks.size()));
	if (fSongs) {
		const SongInfoStruct song{title.c_str(), fTracks[trackNumber - 1].path.c_str(),
		                          std::max<bigtime_t>(0, fState.Get().total)};
		fSongs(song);
	}
	if (fOptions.verbose) {
		// A followed source has no title of its own until its player gives one.
		const std::string shown = title.empty() ? fTracks[trackNumber - 1].name : "'" + title + "'";
		fprintf(stderr, "glowbar-player: playing %s: %d Hz, %d channels, %s\n",
		        terminal_text(shown).c_str(), track.rate, track.channels,
		        format_play_time(fState.Get().total).c_str());
	}
	fOutput.Begin(track.rate, track.channels);
}

CPlayer::Controls CPlayer::TakeControls()
{
	std::lock_guard<std::mutex> lock(fLock);
	const Controls controls{fQuit, fSkip, fPauseWanted};
	fSkip = 0;
	return controls;
}

bool CPlayer::ReadAhead(TrackRun& track, int64 heard)
{
	while (!track.ended && track.written - heard < track.writeAhead) {
		const int64 got = track.source.Read(track.samples.data(), track.hop);
		if (got <= 0) {
			track.ended = true;
			return false;
		}
		track.analyzer.Push(track.samples.data(), int32(got));
		fOutput.Write(track.samples.data(), int32(got));
		track.written += got;
		CPendingFrames::Frame& frame = track.pending.PushBack();
		frame.heardAt = std::max<int64>(0, track.written - track.analyzer.WindowSize() / 2);
		track.analyzer.Analyze(frame.spectrum.data());
		if (track.live)
			return true;
	}
	return false;
}

void CPlayer::HandOverFrame(TrackRun& track, int64 heard)
{
	// When the thread falls behind, only the newest frame that is due still matters.
	CPendingFrames& pending = track.pending;
	while (pending.Size() > 1 && pending[1].heardAt <= heard)
		pending.PopFront();
	if (track.paused) {
		const bigtime_t now = system_time();
		if (now < track.nextSilentFrame)
			return;
		// After a stall the rate picks up from now instead of catching up in a burst.
		track.nextSilentFrame = std::max(track.nextSilentFrame + track.hopTime, now);
		const VisAudioInfoStruct info{frames_to_time(heard, track.rate), track.frameNumber++,
		                              track.channels, CBandAnalyzer::kBands, track.silence.data()};
		if (fFrames)
			fFrames(info);
		return;
	}
	if (pending.Empty() || pending[0].heardAt > heard)
		return;
	const CPendingFrames::Frame& due = pending[0];
	const VisAudioInfoStruct info{frames_to_time(due.heardAt, track.rate), track.frameNumber++,
	                              track.channels, CBandAnalyzer::kBands, due.spectrum.data()};
	if (fFrames)
		fFrames(info);
	pending.PopFront();
}

void CPlayer::WaitForWork(const TrackRun& track, int64 heard, bool pauseWanted)
{
	bigtime_t wait = kLongestWait;
	if (track.paused)
		wait = std::clamp<bigtime_t>(track.nextSilentFrame - system_time(), 1000, kLongestWait);
	else if (!track.pending.Empty())
		wait = std::clamp<bigtime_t>(frames_to_time(track.pending[0].heardAt - heard, track.rate),
		                             1000, kLongestWait);
	std::unique_lock<std::mutex> lock(fLock);
	fWake.wait_for(lock, std::chrono::microseconds(wait), [this, pauseWanted] {
		return fQuit || fSkip != 0 || fPauseWanted != pauseWanted;
	});
}
