// SPDX-License-Identifier: GPL-2.0-or-later

#include "PulseMonitorSource.h"

#include <OS.h>
#include <TerminalText.h>

#include <pulse/pulseaudio.h>

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// A server that takes longer than this to answer is as good as none: the player says so and
// ends instead of hanging.
constexpr int64 kAnswerTimeout = 5000000;
// Between two connections after the server went away.
constexpr int64 kRetryInterval = 3000000;
// A recording stream that sends nothing for this long has stalled; Read gives silence.
constexpr int64 kStallTime = 250000;
// Samples kept for a reader that falls behind; older ones no longer matter.
constexpr size_t kMostSamples =
    size_t(CPulseMonitorSource::kSampleRate) * CPulseMonitorSource::kChannels;
// The pieces the server sends need not be smaller than what one fetch takes.
constexpr uint32 kFragmentBytes =
    uint32(CPulseMonitorSource::kSampleRate * CPulseMonitorSource::kBatchTime / 1000000) *
    CPulseMonitorSource::kChannels * sizeof(float);

const char* const kClientName = "Glowbar";

std::string context_error(pa_context* context)
{
	return pa_strerror(pa_context_errno(context));
}

// Runs a fresh context on a loop of its own until done says so or the answer time-out ends.
class CPulseQuery
{
public:
	CPulseQuery() : fLoop(pa_mainloop_new())
	{
		fContext = pa_context_new(pa_mainloop_get_api(fLoop), kClientName);
	}
	~CPulseQuery()
	{
		pa_context_disconnect(fContext);
		pa_context_unref(fContext);
		pa_mainloop_free(fLoop);
	}
	CPulseQuery(const CPulseQuery&) = delete;
	CPulseQuery& operator=(const CPulseQuery&) = delete;

	pa_context* Context() const { return fContext; }
	void Finish(const std::string& failure = std::string())
	{
		fFailure = failure;
		pa_mainloop_quit(fLoop, 0);
	}

	// ready is called once the server accepted the connection; it starts the query, whose
	// callbacks call Finish.
	bool Run(std::function<void()> ready, std::string& error)
	{
		fReady = std::move(ready);
		pa_context_set_state_callback(fContext, StateChanged, this);
		pa_mainloop_api* api = pa_mainloop_get_api(fLoop);
		timeval due;
		pa_timeval_add(pa_gettimeofday(&due), kAnswerTimeout);
		pa_time_event* timeout = api->time_new(api, &due, TimedOut, this);
		if (pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
			fFailure = "no sound server: " + context_error(fContext);
		else
			pa_mainloop_run(fLoop, nullptr);
		api->time_free(timeout);
		error = fFailure;
		return fFailure.empty();
	}

private:
	static void StateChanged(pa_context* context, void* query)
	{
		CPulseQuery& self = *static_cast<CPulseQuery*>(query);
		switch (pa_context_get_state(context)) {
		case PA_CONTEXT_READY:
			self.fReady();
			break;
		case PA_CONTEXT_FAILED:
		case PA_CONTEXT_TERMINATED:
			self.Finish("no sound server: " + context_error(context));
			break;
		default:
			break;
		}
	}
	static void TimedOut(pa_mainloop_api*, pa_time_event*, const timeval*, void* query)
	{
		static_cast<CPulseQuery*>(query)->Finish("no sound server: no answer within 5 seconds");
	}

	pa_mainloop* fLoop;
	pa_context* fContext;
	std::function<void()> fReady;
	std::string fFailure;
};

} // namespace

bool CPulseMonitorSource::ListSources(std::vector<SourceEntry>& sources, std::string& error)
{
	struct Listing
	{
		CPulseQuery query;
		std::vector<SourceEntry> sources;
	} listing;
	const bool listed = listing.query.Run(
	    [&listing] {
		    pa_operation* operation = pa_context_get_source_info_list(
		        listing.query.Context(),
		        [](pa_context* context, const pa_source_info* info, int last, void* data) {
			        Listing& self = *static_cast<Listing*>(data);
			        if (last < 0)
				        self.query.Finish("cannot list the sound sources: " +
				                          context_error(context));
			        else if (last > 0)
				        self.query.Finish();
			        else
				        self.sources.push_back(
				            {info->name, info->description != nullptr ? info->description : ""});
		        },
		        &listing);
		    if (operation != nullptr)
			    pa_operation_unref(operation);
	    },
	    error);
	if (listed)
		sources = std::move(listing.sources);
	return listed;
}

std::unique_ptr<CPulseMonitorSource> CPulseMonitorSource::Open(const std::string& sourceName,
                                                               std::string& error)
{
	std::unique_ptr<CPulseMonitorSource> source(new CPulseMonitorSource(sourceName));
	if (source->fLoop == nullptr) {
		error = "no sound server: cannot start the sound server's event loop";
		return nullptr;
	}
	{
		std::lock_guard<std::mutex> loopLock(source->fLoopLock);
		source->fLoopThread = std::thread(&CPulseMonitorSource::RunLoop, source.get());
		source->Connect();
	}

	{
		std::unique_lock<std::mutex> lock(source->fLock);
		source->fChanged.wait_for(lock, std::chrono::microseconds(kAnswerTimeout),
		                          [&] { return source->fState != State::Connecting; });
		if (source->fState != State::Recording) {
			error = source->fState == State::Lost ? source->fFailure
			                                      : "no sound server: no answer within 5 seconds";
			return nullptr;
		}
	}
	std::lock_guard<std::mutex> loopLock(source->fLoopLock);
	source->fRetryConnections = true;
	return source;
}

CPulseMonitorSource::CPulseMonitorSource(const std::string& sourceName)
    : fRequestedName(sourceName), fLoop(pa_mainloop_new())
{
	if (fLoop != nullptr)
		pa_mainloop_set_poll_func(fLoop, PollBatched, this);
}

CPulseMonitorSource::~CPulseMonitorSource()
{
	if (fLoop == nullptr)
		return;
	if (fLoopThread.joinable()) {
		{
			std::lock_guard<std::mutex> loopLock(fLoopLock);
			fRetryConnections = false;
			if (fRetry != nullptr) {
				pa_mainloop_api* api = pa_mainloop_get_api(fLoop);
				api->time_free(fRetry);
				fRetry = nullptr;
			}
			Disconnect();
			pa_mainloop_quit(fLoop, 0);
		}
		fLoopThread.join();
	}
	pa_mainloop_free(fLoop);
}

void CPulseMonitorSource::RunLoop()
{
	pthread_setname_np(pthread_self(), "pulse-record");
	std::lock_guard<std::mutex> loopLock(fLoopLock);
	pa_mainloop_run(fLoop, nullptr);
}

// The server hands over what it recorded as often as its output renders, up to a hundred times
// a second; while recording, the loop takes all that came, then waits until the next fetch is
// due before it looks again.
int CPulseMonitorSource::PollBatched(pollfd* fds, unsigned long count, int timeout, void* data)
{
	CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
	const bool recording =
	    self.fStream != nullptr && pa_stream_get_state(self.fStream) == PA_STREAM_READY;
	if (recording)
		self.ReadAvailable();
	self.fLoopLock.unlock();
	if (recording && timeout != 0) {
		const bigtime_t now = system_time();
		bigtime_t until = self.fNextPoll;
		if (timeout > 0)
			until = std::min(until, now + bigtime_t(timeout) * 1000);
		if (until > now) {
			snooze_until(until);
			if (timeout > 0)
				timeout = std::max(0, timeout - int((until - now) / 1000));
		}
	}
	const int ready = poll(fds, count, timeout);
	self.fLoopLock.lock();
	self.fNextPoll = system_time() + kBatchTime;
	return ready;
}

std::string CPulseMonitorSource::SourceName() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fSourceName;
}

bool CPulseMonitorSource::Recording() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fState == State::Recording;
}

int64 CPulseMonitorSource::Read(float* samples, int64 frames)
{
	const size_t wanted = size_t(frames) * kChannels;
	const bigtime_t duration = frames * 1000000 / kSampleRate;
	std::fill_n(samples, wanted, 0.0f);
	std::unique_lock<std::mutex> lock(fLock);
	if (fState == State::Recording) {
		fSamplesWanted = wanted;
		const bool came = fChanged.wait_for(lock, std::chrono::microseconds(kStallTime), [&] {
			return fSamples.size() >= wanted || fState != State::Recording;
		});
		fSamplesWanted = 0;
		if (fSamples.size() >= wanted) {
			std::copy_n(fSamples.begin(), wanted, samples);
			fSamples.erase(fSamples.begin(), fSamples.begin() + wanted);
			return frames;
		}
		// A stream that has stalled: the wait was longer than the silence.
		if (!came)
			return frames;
	}
	lock.unlock();

	// Nothing comes from the server: silence, at the pace it would have been heard, so that the
	// bars fall and the player's thread does not spin.
	fSilenceUntil = std::max(fSilenceUntil, system_time()) + duration;
	snooze_until(fSilenceUntil);
	return frames;
}

void CPulseMonitorSource::SetState(State state, const std::string& reason)
{
	std::lock_guard<std::mutex> lock(fLock);
	fState = state;
	if (state == State::Lost) {
		fFailure = reason;
		// What a lost connection left is old by the time a new one records.
		fSamples.clear();
	}
	SayChange();
	fChanged.notify_all();
}

void CPulseMonitorSource::SayChange()
{
	// Once the source has opened, one line for each going and coming back, as a service's log
	// wants it; the retries in between are silent. Open says what went wrong before that.
	if (!fRetryConnections)
		return;
	if (fState == State::Lost && !fSaidLost) {
		fprintf(stderr, "glowbar-player: %s; the bars fall quiet, connecting again every %d s\n",
		        terminal_text(fFailure).c_str(), int(kRetryInterval / 1000000));
		fSaidLost = true;
	} else if (fState == State::Recording && fSaidLost) {
		fprintf(stderr, "glowbar-player: recording from the sound server's %s again\n",
		        terminal_text(fSourceName).c_str());
		fSaidLost = false;
	}
}

void CPulseMonitorSource::Connect()
{
	SetState(State::Connecting);
	fContext = pa_context_new(pa_mainloop_get_api(fLoop), kClientName);
	if (fContext == nullptr) {
		ConnectionLost("no sound server: out of memory");
		return;
	}
	pa_context_set_state_callback(fContext, ContextChanged, this);
	// Never start a server of our own: following the desktop means the one it runs.
	if (pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
		ConnectionLost("no sound server: " + context_error(fContext));
}

void CPulseMonitorSource::Disconnect()
{
	if (fStream != nullptr) {
		pa_stream_set_state_callback(fStream, nullptr, nullptr);
		pa_stream_disconnect(fStream);
		pa_stream_unref(fStream);
		fStream = nullptr;
	}
	if (fContext != nullptr) {
		pa_context_set_state_callback(fContext, nullptr, nullptr);
		pa_context_disconnect(fContext);
		pa_context_unref(fContext);
		fContext = nullptr;
	}
}

void CPulseMonitorSource::ContextChanged(pa_context* context, void* data)
{
	CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
	switch (pa_context_get_state(context)) {
	case PA_CONTEXT_READY: {
		// Without a name, each connection looks the default output up again: after a restart
		// of the server it may be another.
		if (!self.fRequestedName.empty()) {
			self.StartRecording(self.fRequestedName.c_str());
			break;
		}
		pa_operation* operation = pa_context_get_server_info(
		    context,
		    [](pa_context* context, const pa_server_info* info, void* data) {
			    CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
			    if (info == nullptr || info->default_sink_name == nullptr ||
			        info->default_sink_name[0] == '\0') {
				    self.ConnectionLost("no sound source: the sound server has no default output");
				    return;
			    }
			    pa_operation* operation = pa_context_get_sink_info_by_name(
			        context, info->default_sink_name,
			        [](pa_context* context, const pa_sink_info* sink, int last, void* data) {
				        CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
				        if (last > 0)
					        return;
				        if (last < 0 || sink->monitor_source_name == nullptr)
					        self.ConnectionLost(
					            "no sound source: the default output has no monitor: " +
					            context_error(context));
				        else
					        self.StartRecording(sink->monitor_source_name);
			        },
			        &self);
			    if (operation != nullptr)
				    pa_operation_unref(operation);
		    },
		    &self);
		if (operation != nullptr)
			pa_operation_unref(operation);
		break;
	}
	case PA_CONTEXT_FAILED:
	case PA_CONTEXT_TERMINATED:
		self.ConnectionLost("no sound server: " + context_error(context));
		break;
	default:
		break;
	}
}

void CPulseMonitorSource::StartRecording(const char* sourceName)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fSourceName = sourceName;
	}
	const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32(kSampleRate), uint8(kChannels)};
	fStream = pa_stream_new(fContext, kClientName, &format, nullptr);
	if (fStream == nullptr) {
		SourceFailed();
		return;
	}
	pa_stream_set_state_callback(fStream, StreamChanged, this);
	pa_buffer_attr buffering;
	buffering.maxlength = uint32(-1);
	buffering.fragsize = kFragmentBytes;
	buffering.tlength = buffering.prebuf = buffering.minreq = uint32(-1);
	if (pa_stream_connect_record(fStream, sourceName, &buffering, PA_STREAM_ADJUST_LATENCY) < 0)
		SourceFailed();
}

void CPulseMonitorSource::StreamChanged(pa_stream* stream, void* data)
{
	CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
	switch (pa_stream_get_state(stream)) {
	case PA_STREAM_READY:
		self.SetState(State::Recording);
		break;
	case PA_STREAM_FAILED:
	case PA_STREAM_TERMINATED:
		// A server that goes away fails its context too; its reason is the one that counts.
		if (pa_context_get_state(self.fContext) == PA_CONTEXT_READY)
			self.SourceFailed();
		break;
	default:
		break;
	}
}

// All that came since the last fetch, under one lock and with at most one wake-up of the reader.
void CPulseMonitorSource::ReadAvailable()
{
	std::lock_guard<std::mutex> lock(fLock);
	const void* data;
	size_t bytes;
	while (pa_stream_peek(fStream, &data, &bytes) == 0 && bytes > 0) {
		const size_t count = bytes / sizeof(float);
		if (data != nullptr) {
			const float* samples = static_cast<const float*>(data);
			fSamples.insert(fSamples.end(), samples, samples + count);
		} else {
			// A hole in the recording, where the server lost samples.
			fSamples.insert(fSamples.end(), count, 0.0f);
		}
		pa_stream_drop(fStream);
	}
	if (fSamples.size() > kMostSamples)
		fSamples.erase(fSamples.begin(), fSamples.begin() + (fSamples.size() - kMostSamples));
	// A reader is woken once what it waits for is there, not for every piece.
	if (fSamplesWanted > 0 && fSamples.size() >= fSamplesWanted)
		fChanged.notify_all();
}

void CPulseMonitorSource::SourceFailed()
{
	ConnectionLost("no sound source '" + SourceName() + "': " + context_error(fContext));
}

void CPulseMonitorSource::ConnectionLost(const std::string& reason)
{
	SetState(State::Lost, reason);
	if (!fRetryConnections || fRetry != nullptr)
		return;
	pa_mainloop_api* api = pa_mainloop_get_api(fLoop);
	timeval due;
	pa_timeval_add(pa_gettimeofday(&due), kRetryInterval);
	fRetry = api->time_new(api, &due, RetryDue, this);
}

void CPulseMonitorSource::RetryDue(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                                   void* data)
{
	CPulseMonitorSource& self = *static_cast<CPulseMonitorSource*>(data);
	api->time_free(event);
	self.fRetry = nullptr;
	self.Disconnect();
	self.Connect();
}
