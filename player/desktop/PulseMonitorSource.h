// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/AudioSource.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;
struct pa_time_event;
struct pollfd;

// The sound the desktop is playing, recorded from a monitor source of the sound server
// (PulseAudio, or PipeWire's PulseAudio service). Endless: Read waits for the samples as they
// come. When the server goes away, Read gives silence at the pace of the clock while a new
// connection is tried every few seconds. While recording, the samples are fetched a few times a
// second rather than each time the server has some: they reach Read up to kBatchTime late.
class CPulseMonitorSource : public IAudioSource
{
public:
	static constexpr int32 kSampleRate = 48000;
	static constexpr int32 kChannels = 2;
	// Between two fetches of the samples while recording: two of the player's frames, which the
	// LCD (at most about 23 pictures a second) cannot tell from one.
	static constexpr bigtime_t kBatchTime = 1000000 / 30;

	struct SourceEntry
	{
		std::string name;
		std::string description;
	};

	// Records from the source of that name, or with an empty name from the monitor of the
	// server's default sink. On failure says why in error, as "no sound server: ..." or
	// "no sound source 'NAME': ...".
	static std::unique_ptr<CPulseMonitorSource> Open(const std::string& sourceName,
	                                                 std::string& error);
	// The server's sources, monitors and microphones alike.
	static bool ListSources(std::vector<SourceEntry>& sources, std::string& error);

	~CPulseMonitorSource() override;

	int32 SampleRate() const override { return kSampleRate; }
	int32 Channels() const override { return kChannels; }
	int64 FrameCount() const override { return -1; }
	// The desktop's title comes from elsewhere; the source has none.
	const std::string& Title() const override { return fTitle; }
	int64 Read(float* samples, int64 frames) override;

	// The source recorded from, once Open has found it.
	std::string SourceName() const;
	// Whether samples are coming from the server now.
	bool Recording() const;

private:
	enum class State
	{
		Connecting,
		Recording,
		Lost, // the server went away or refused us; a new connection is due
	};

	explicit CPulseMonitorSource(const std::string& sourceName);

	void RunLoop();
	static int PollBatched(pollfd* fds, unsigned long count, int timeout, void* source);

	// These run in the main loop's thread, or with its lock held.
	void Connect();
	void Disconnect();
	void StartRecording(const char* sourceName);
	void ReadAvailable();
	void SourceFailed();
	void ConnectionLost(const std::string& reason);
	void SetState(State state, const std::string& reason = std::string());
	// Says on standard error that the server went away, or is back; with fLock held.
	void SayChange();

	static void ContextChanged(pa_context* context, void* source);
	static void StreamChanged(pa_stream* stream, void* source);
	static void RetryDue(struct pa_mainloop_api*, pa_time_event*, const struct timeval*,
	                     void* source);

	const std::string fRequestedName; // empty: the default sink's monitor
	const std::string fTitle;

	pa_mainloop* fLoop = nullptr;
	std::thread fLoopThread;
	std::mutex fLoopLock;            // held by the loop's thread but while it waits
	bigtime_t fNextPoll = 0;         // the loop's thread only
	pa_context* fContext = nullptr;  // guarded by the loop's lock
	pa_stream* fStream = nullptr;    // guarded by the loop's lock
	pa_time_event* fRetry = nullptr; // guarded by the loop's lock
	bool fRetryConnections = false;  // guarded by the loop's lock; false until Open succeeds

	mutable std::mutex fLock;
	std::condition_variable fChanged; // used with fLock
	State fState = State::Connecting; // guarded by fLock
	std::string fFailure;             // guarded by fLock
	std::string fSourceName;          // guarded by fLock; written in the main loop's thread
	std::deque<float> fSamples;       // guarded by fLock
	size_t fSamplesWanted = 0;        // what a waiting Read needs; guarded by fLock
	bigtime_t fSilenceUntil = 0;      // Read's thread only
	bool fSaidLost = false;           // the loss was said and no return yet; guarded by fLock
};
