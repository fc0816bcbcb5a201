// SPDX-License-Identifier: GPL-2.0-or-later

#include "ModuleEmulator.h"

#include <mtxorb/ModulePicture.h>
#include <mtxorb/ScreenText.h>

#include <LineSpeed.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

int64 monotonic_ns()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A module and its line are hardware, which a busy computer never holds up. The thread that
// plays them times the writer's bytes from when it sees them: woken late, it would cut
// commands that a discard met in good time on a real line. Where the user may, it runs ahead
// of ordinary threads, at the lowest real-time priority; it only ever waits or works briefly.
void run_ahead_of_ordinary_threads()
{
	sched_param priority{};
	priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
	pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
}

} // namespace

CModuleEmulator::CModuleEmulator(int32 columns, int32 rows, int32 bitsPerSecond, ModuleModel model,
                                 module_firmware firmware)
    : fModuleSpeed(bitsPerSecond), fStartTime(monotonic_ns()), fScreen(columns, rows),
      fParser(fScreen, model, firmware), fShownAfterBurst(fScreen.ShownContent())
{
	fInitStatus = fTerminal.Open(bitsPerSecond);
	if (fInitStatus != B_OK)
		return;
	fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	int flags = fcntl(fTerminal.MasterFd(), F_GETFL);
	if (fWakeFd < 0 || flags < 0 || fcntl(fTerminal.MasterFd(), F_SETFL, flags | O_NONBLOCK) != 0) {
		fInitStatus = status_from_errno(errno);
		return;
	}
	fThread = std::thread(&CModuleEmulator::Run, this);
}

CModuleEmulator::~CModuleEmulator()
{
	Stop();
	if (fWakeFd >= 0)
		close(fWakeFd);
}

status_t CModuleEmulator::Publish(const char* name)
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	std::lock_guard lock(fLock);
	return fLink.Publish(name != nullptr ? name : "", fTerminal.SlavePath());
}

std::string CModuleEmulator::PublishedPath() const
{
	std::lock_guard lock(fLock);
	return fLink.Path();
}

status_t CModuleEmulator::StartCapture(const char* path)
{
	return OpenCapture(path, fCapture);
}

status_t CModuleEmulator::StartTimedCapture(const char* path)
{
	return OpenCapture(path, fTimedCapture);
}

status_t CModuleEmulator::CaptureStatus() const
{
	std::lock_guard lock(fLock);
	return fCapture.Status();
}

status_t CModuleEmulator::TimedCaptureStatus() const
{
	std::lock_guard lock(fLock);
	return fTimedCapture.Status();
}

status_t CModuleEmulator::OpenCapture(const char* path, COutputFile& capture)
{
	std::lock_guard lock(fLock);
	return capture.Open(path, true);
}

CModuleScreen CModuleEmulator::Screen() const
{
	std::lock_guard lock(fLock);
	return fScreen;
}

void CModuleEmulator::Resize(int32 columns, int32 rows)
{
	std::lock_guard lock(fLock);
	// Assigned in place: the parser draws on this screen.
	fScreen = CModuleScreen(columns, rows);
}

module_stats CModuleEmulator::Stats() const
{
	std::lock_guard lock(fLock);
	module_stats stats;
	fParser.AddCounts(stats);
	stats.flushed_bytes = fFlushedBytes;
	stats.speed_mismatch = fSpeedMismatch;
	stats.screen_updates = fScreenUpdates;
	if (fLastDeparture > fFirstDeparture) {
		stats.seconds = double(fLastDeparture - fFirstDeparture) / 1e9;
		stats.frames_per_second = double(stats.frames) / stats.seconds;
		stats.updates_per_second = double(stats.screen_updates) / stats.seconds;
	}
	return stats;
}

std::string CModuleEmulator::RenderText() const
{
	return render_text(Screen());
}

status_t CModuleEmulator::RenderPng(const char* path, int32 width, int32 height) const
{
	return write_png(Screen(), path, width, height);
}

void CModuleEmulator::Stop()
{
	if (fThread.joinable()) {
		fQuit = true;
		uint64 one = 1;
		// An eventfd write only fails when its counter would overflow, which one write cannot.
		ssize_t written = write(fWakeFd, &one, sizeof(one));
		(void)written;
		fThread.join();
	}
	std::lock_guard lock(fLock);
	EndBurst();
	fCapture.Close();
	fTimedCapture.Close();
	fLink.Remove();
}

void CModuleEmulator::Run()
{
	run_ahead_of_ordinary_threads();
	while (!fQuit) {
		// The port is read only while the line has room, so a writer that outruns the line
		// fills the terminal's buffer and then waits in write(), as at a UART. A flush is
		// news even when the line is full.
		ReadLineSettings();
		const short portEvents = LineRoom() > 0 ? POLLIN | POLLPRI : POLLPRI;
		pollfd watched[3] = {{fTerminal.MasterFd(), portEvents, 0},
		                     {fWakeFd, POLLIN, 0},
		                     {fTerminal.CloseWatchFd(), POLLIN, 0}};
		int64 next = fLine.NextDeparture();
		const int64 idleGap = IdleGap();
		int64 burstEnd = -1;
		{
			std::lock_guard lock(fLock);
			if (!fBurst.empty())
				burstEnd = fLastDeparture + idleGap;
		}
		if (next < 0 && burstEnd >= 0)
			next = burstEnd;
		if (!fAnswers.empty() && (next < 0 || fAnswers.front().first < next))
			next = fAnswers.front().first;
		timespec wait;
		if (next >= 0) {
			int64 delay = std::max<int64>(0, next - monotonic_ns());
			wait = {time_t(delay / 1000000000), long(delay % 1000000000)};
		}
		if (ppoll(watched, 3, next >= 0 ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
			break;
		const int64 now = monotonic_ns();
		// The writer may have set the line anew while this thread slept.
		ReadLineSettings();
		// Every wake looks at the port: what the line would have sent while this thread slept
		// is taken then, however late it woke.
		ReadPort(now);
		if ((watched[2].revents & POLLIN) != 0)
			fTerminal.WriterClosed();
		Deliver(now);
		SendAnswers(now);
		NoteWaitingInPort();
		if (fLine.NextDeparture() < 0) {
			std::lock_guard lock(fLock);
			if (!fBurst.empty() && now >= fLastDeparture + idleGap)
				EndBurst();
		}
	}
}

int64 CModuleEmulator::IdleGap() const
{
	return std::max<int64>(kMinIdleGap, 10 * fCharacterTime);
}

void CModuleEmulator::EndBurst()
{
	if (fBurst.empty())
		return;
	std::vector<uint8> shown = fScreen.ShownContent();
	if (shown != fShownAfterBurst) {
		fScreenUpdates++;
		fShownAfterBurst = std::move(shown);
	}
	if (fTimedCapture.IsOpen()) {
		char text[64];
		snprintf(text, sizeof(text), "%.6f %.6f", double(fBurstStart - fStartTime) / 1e9,
		         double(fLastDeparture - fStartTime) / 1e9);
		std::string line = text;
		for (uint8 byte : fBurst) {
			snprintf(text, sizeof(text), " %02X", byte);
			line += text;
		}
		fTimedCapture.Write(line + "\n");
	}
	fBurst.clear();
}

void CModuleEmulator::ReadPort(int64 now)
{
	uint8 packet[1 + kMaxLineRoom];
	const int64 characterTime = fCharacterTime;
	for (;;) {
		// Packet mode: the first byte says whether data follows or what happened to the port.
		// With nothing to take, a read of one byte takes a flush notice and never data. The
		// line keeps real time: besides the few characters it holds ahead, it takes every byte
		// it would have started by now, back to back from when they were there.
		Deliver(now);
		const int64 ready = fReadyFrom >= 0 ? fReadyFrom : now;
		const size_t wanted = std::min(
		    kMaxLineRoom,
		    LineRoom() + std::min(kMaxLineRoom, fLine.StartableBy(ready, now, characterTime)));
		ssize_t length = read(fTerminal.MasterFd(), packet, 1 + wanted);
		if (length < 0 && errno == EAGAIN)
			fReadyFrom = -1;
		if (length <= 0)
			break;
		if (packet[0] == TIOCPKT_DATA) {
			if (length == 1)
				break;
			const size_t count = size_t(length - 1);
			fLine.Queue(packet + 1, count, ready, characterTime, fLineRate);
			// The terminal counts only what it has passed on so far: a read that took all it
			// asked for tells that more was there, one that took less that the port is empty.
			if (count < wanted) {
				fWaitingInPort = 0;
				fReadyFrom = -1;
			} else {
				fWaitingInPort -= std::min(fWaitingInPort, count);
				fReadyFrom = ready;
			}
			continue;
		}
		if ((packet[0] & TIOCPKT_FLUSHWRITE) != 0)
			FlushPort(now);
	}
}

void CModuleEmulator::FlushPort(int64 now)
{
	// A pseudo-terminal only tells of the flush: the bytes the writer had put in before it
	// are still there, in front of any it wrote since. Those waiting at the last look, less
	// what the line took since, were in the port when it came. The flush is taken to come no
	// earlier than this thread sees it, so the ones the line would have started by now had
	// left: a late look never cuts what a module would have had whole. The rest went with it.
	const int64 characterTime = fCharacterTime;
	const int64 ready = fReadyFrom >= 0 ? fReadyFrom : now;
	uint8 packet[1 + kMaxLineRoom];
	size_t dropped = 0;
	while (fWaitingInPort > 0) {
		const size_t sent = std::min(fWaitingInPort, fLine.StartableBy(ready, now, characterTime));
		const size_t chunk = std::min(kMaxLineRoom, sent > 0 ? sent : fWaitingInPort);
		ssize_t length = read(fTerminal.MasterFd(), packet, 1 + chunk);
		if (length <= 1 || packet[0] != TIOCPKT_DATA)
			break;
		const size_t count = size_t(length - 1);
		if (sent > 0)
			fLine.Queue(packet + 1, count, ready, characterTime, fLineRate);
		else
			dropped += count;
		fWaitingInPort -= std::min(fWaitingInPort, count);
	}
	// What the writer put in after the flush is timed from when this thread saw it.
	fWaitingInPort = 0;
	fReadyFrom = -1;
	Deliver(now);
	size_t discarded = fLine.Flush(now, dropped > 0) + dropped;
	std::lock_guard lock(fLock);
	fFlushedBytes += discarded;
}

void CModuleEmulator::NoteWaitingInPort()
{
	int waiting = 0;
	if (ioctl(fTerminal.MasterFd(), FIONREAD, &waiting) == 0)
		fWaitingInPort = size_t(std::max(0, waiting));
	// Bytes that wait now, or that come while the line is too full to watch the port, could
	// start from this look on.
	if (fReadyFrom < 0 && (fWaitingInPort > 0 || LineRoom() == 0))
		fReadyFrom = monotonic_ns();
}

size_t CModuleEmulator::LineRoom() const
{
	// A few characters, a few milliseconds' worth, so that the next byte is queued when the
	// one before it leaves even if this thread wakes late.
	const int64 characterTime = std::max<int64>(1, fCharacterTime);
	const size_t capacity =
	    std::min<size_t>(kMaxLineRoom, kMinLineRoom + size_t(kLineRoomTime / characterTime));
	return fLine.Queued() >= capacity ? 0 : capacity - fLine.Queued();
}

void CModuleEmulator::Deliver(int64 now)
{
	line_output arrived;
	fLine.Release(now, arrived);
	if (arrived.bytes.empty() && arrived.flushes.empty())
		return;
	std::vector<uint8> answers;
	const int64 idleGap = IdleGap();
	{
		std::lock_guard lock(fLock);
		auto flush = arrived.flushes.begin();
		for (size_t i = 0; i <= arrived.bytes.size(); i++) {
			for (; flush != arrived.flushes.end() && *flush == i; flush++)
				fParser.Flush();
			if (i == arrived.bytes.size())
				break;
			// At another speed than the module's, the byte is a framing error: the module
			// takes nothing from it.
			if (arrived.rates[i] != fModuleSpeed) {
				fSpeedMismatch++;
				continue;
			}
			// Times are when each byte left, however late this thread got to it.
			const int64 departure = arrived.departures[i];
			if (!fBurst.empty() && departure - fLastDeparture >= idleGap)
				EndBurst();
			if (fBurst.empty())
				fBurstStart = departure;
			fBurst.push_back(arrived.bytes[i]);
			if (fFirstDeparture < 0)
				fFirstDeparture = departure;
			fLastDeparture = departure;
			fParser.Feed(arrived.bytes[i]);
			// The next byte already meets the new speed.
			if (const std::optional<int32> speed = fParser.TakeSpeedChange())
				fModuleSpeed = *speed;
		}
		answers = fParser.TakeAnswers();
		if (!arrived.bytes.empty())
			fCapture.Write(std::string_view(reinterpret_cast<const char*>(arrived.bytes.data()),
			                                arrived.bytes.size()));
	}
	// The answers travel back on the line at the module's speed, one character time apart,
	// after the command's last byte has arrived.
	const int64 characterTime = CVirtualLine::character_time_ns(fModuleSpeed, 10);
	for (uint8 answer : answers) {
		fAnswerLineFreeAt = std::max(now, fAnswerLineFreeAt) + characterTime;
		fAnswers.emplace_back(fAnswerLineFreeAt, answer);
	}
}

void CModuleEmulator::SendAnswers(int64 now)
{
	std::vector<uint8> due;
	while (!fAnswers.empty() && fAnswers.front().first <= now) {
		due.push_back(fAnswers.front().second);
		fAnswers.pop_front();
	}
	// They reach whoever reads the port. When nobody reads it and its input is full, they are
	// lost, as a real module's would be.
	if (!due.empty()) {
		ssize_t written = write(fTerminal.MasterFd(), due.data(), due.size());
		(void)written;
	}
}

void CModuleEmulator::ReadLineSettings()
{
	// The writer sets the line as it likes; the settings on the slave are what a UART would use.
	// The kernel's own speed number covers rates that have no termios constant.
	termios settings;
	int32 bitsPerCharacter = 10;
	if (tcgetattr(fTerminal.SlaveFd(), &settings) == 0)
		bitsPerCharacter = CVirtualLine::bits_per_character(settings);
	uint32 bitsPerSecond = 0;
	if (get_line_speed(fTerminal.SlaveFd(), &bitsPerSecond) != B_OK || bitsPerSecond == 0 ||
	    bitsPerSecond > INT32_MAX)
		bitsPerSecond = uint32(fModuleSpeed.load());
	fLineRate = int32(bitsPerSecond);
	fCharacterTime = CVirtualLine::character_time_ns(fLineRate, bitsPerCharacter);
}
