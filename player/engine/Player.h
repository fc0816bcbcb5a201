// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/AudioOutput.h>
#include <player/engine/AudioSource.h>
#include <player/engine/PlayerState.h>

#include <player/sdk/VisStructs.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The player's engine: in a thread of its own it plays the tracks in order, writes their audio
// a little ahead to the output, analyses it, and hands each spectrum frame to the frame sink
// when the output's clock says its audio is being heard. While paused it hands over silent
// frames at the same rate, so a visualization falls quiet instead of freezing. Pause, next and
// quit come from any thread.
class CPlayer
{
public:
	struct Track
	{
		std::string name; // as the user gave it, for messages
		std::string path; // the file played; empty for the demo track
		std::function<std::unique_ptr<IAudioSource>(std::string& error)> open;
		bool repeats = false; // played again from its start each time it ends, until quit
	};
	using FrameSink = std::function<void(const VisAudioInfoStruct&)>;
	// Told each track that starts playing.
	using SongSink = std::function<void(const SongInfoStruct&)>;

	struct Options
	{
		bigtime_t duration = -1;     // stop after this much playback; -1: play everything
		std::string title;           // served instead of the tracks' own titles when not empty
		bool verbose = false;        // say on stderr what starts playing
		std::optional<float> gainDb; // the levels' fixed gain; none: automatic
	};

	CPlayer(std::vector<Track> tracks, IAudioOutput& output, CPlayerState& state, FrameSink frames,
	        SongSink songs, Options options);
	// Stops the thread if it still runs.
	~CPlayer();

	// Starts playing; finished is called from the player's thread once it is done.
	void Start(std::function<void()> finished);
	void TogglePause();
	// Pauses or plays on, whatever it did: for a follower told what the followed player does.
	void SetPaused(bool paused);
	// On to the next track; nothing while a track without an end plays (a followed source),
	// which nothing comes after. After the last track the player is done.
	void Next();
	// Back to the track before; the first one starts again.
	void Previous();
	// False while a track without an end plays.
	bool HasNext() const;
	void Quit();
	// Waits until the player's thread has ended.
	void Wait();
	// The tracks that could be opened and were played, once the thread has ended.
	int32 PlayedCount() const { return fPlayedCount; }

private:
	enum class TrackEnd
	{
		Finished,
		Skipped,    // to the next one
		Back,       // to the one before
		Unplayable, // it could not be opened
		Stopped
	};

	struct Controls
	{
		bool quit;
		int32 skip; // 1: next track, -1: the one before, 0: none
		bool pauseWanted;
	};
	struct TrackRun;

	void Run(std::function<void()> finished);
	// Opens and plays one track; Unplayable when it cannot be opened.
	TrackEnd PlayTrack(int32 index);
	TrackEnd Play(IAudioSource& source, int32 trackNumber);
	// Tells the state, the song sink and the output that a track starts.
	void Announce(TrackRun& track, int32 trackNumber);
	Controls TakeControls();
	// Reads, plays and analyses up to the write-ahead; true when a live source gave its hop.
	bool ReadAhead(TrackRun& track, int64 heard);
	// The frame whose audio is heard now, or while paused a silent one when it is time.
	void HandOverFrame(TrackRun& track, int64 heard);
	void WaitForWork(const TrackRun& track, int64 heard, bool pauseWanted);

	std::vector<Track> fTracks;
	IAudioOutput& fOutput;
	CPlayerState& fState;
	FrameSink fFrames;
	SongSink fSongs;
	Options fOptions;

	mutable std::mutex fLock;
	std::condition_variable fWake;
	bool fQuit = false;        // guarded by fLock
	int32 fSkip = 0;           // as Controls::skip; guarded by fLock
	bool fPauseWanted = false; // guarded by fLock
	bool fEndless = false;     // the track playing has no end; guarded by fLock

	bigtime_t fPlayedTime = 0; // of the tracks before the current one; player thread only
	int32 fPlayedCount = 0;    // written by the player thread, read after Wait
	std::thread fThread;
};
