// SPDX-License-Identifier: GPL-2.0-or-later

#include "LcddDisplay.h"

#include <Errors.h>
#include <OS.h>
#include <charset/LcddText.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Keeps one LCDproc screen in step with the latest bars and title. Drawing calls store the wanted
// state and Sync queues only its difference from what was sent, while a link thread connects,
// reads replies and reconnects. Both sides share the socket, connection number, server data and
// link status under fLinkLock. The connection number ties them together: when it changes, the
// drawing side forgets what it had sent and builds the screen again. Init has to succeed in
// reading the address and creating the eventfd before the thread runs.
const char* const kScreen = "glowbar";
const char* const kTitleWidget = "title";

// The first connection is made by Init, which the user waits for; later ones by the link thread.
constexpr bigtime_t kInitTimeout = 2000000;
constexpr bigtime_t kRetryTimeout = 1000000;
constexpr bigtime_t kRetryInterval = 1000000;

// 20 updates a second: LCDd itself draws 8 frames a second unless told otherwise, so more would
// only cost the add-on (and LCDd) time without a change to be seen.
constexpr bigtime_t kFramePause = (1000000 + 19) / 20;

// After this long with every bar at 0 the screen steps back for other clients' screens.
constexpr bigtime_t kQuietBeforeBackground = 5000000;

// A line longer than this is no message LCDd sends; it is skipped.
constexpr size_t kLongestLine = 4096;

// Column 0 is widget "b1", column 19 is "b20".
std::string bar_widget(int32 column)
{
	return "b" + std::to_string(column + 1);
}

} // namespace

CLcddDisplay::CLcddDisplay()
    : fInitStatus(B_NO_INIT), fAddress(), fLinkLock(), fSocket(-1), fConnection(0), fServer(),
      fLinkStatus(B_NO_INIT), fQuit(false), fWake(-1), fLinkThread(), fCommands(0), fErrors(0),
      fShown(false), fScreenConnection(0), fDrawn(false), fPending(), fPendingConnection(0),
      fBarsWanted(), fBarsBottomRow(0), fBarsSent(), fBarsSentBottomRow(0), fTitleWanted(false),
      fTitleText(), fTitleRow(0), fTitleAdded(false), fTitleSentText(), fTitleSentRow(0),
      fForeground(true), fLastSound(0)
{
}

CLcddDisplay::~CLcddDisplay()
{
	// The flag is set before the wake-up is written, so the thread finds it set when poll returns.
	// Joining comes before the closes because Serve may still be polling both descriptors; once
	// the thread has ended, fSocket can be read without the lock.
	if (fLinkThread.joinable()) {
		fQuit = true;
		const uint64_t one = 1;
		(void)!write(fWake, &one, sizeof(one));
		fLinkThread.join();
	}
	// LCDd removes a client's screens when its connection ends.
	if (fSocket >= 0)
		close(fSocket);
	if (fWake >= 0)
		close(fWake);
}

status_t CLcddDisplay::Init(int32)
{
	// LCDd is reached by name only.
	fInitStatus = B_BAD_VALUE;
	return fInitStatus;
}

status_t CLcddDisplay::Init(const char* portName)
{
	// A running link thread means an earlier Init got past the address and the eventfd; its result
	// is returned again and the new name is ignored. After a failure in either of those steps,
	// Init can be called again.
	if (fLinkThread.joinable())
		return fInitStatus;
	fInitStatus = parse_lcdd_address(portName, &fAddress);
	if (fInitStatus != B_OK)
		return fInitStatus;
	fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWake < 0) {
		fInitStatus = status_from_errno(errno);
		return fInitStatus;
	}
	lcdd_server server;
	const int socket = lcdd_connect(fAddress, kInitTimeout, &server, fWake);
	if (socket >= 0) {
		Publish(socket, server);
		fInitStatus = B_OK;
	} else {
		// No lock is needed for the status here, since the link thread starts only below. It
		// starts after a failed connection too, and a later success does not change fInitStatus:
		// Gone tells the present state, InitCheck the outcome of Init.
		fInitStatus = socket;
		fLinkStatus = socket;
	}
	fLinkThread = std::thread(&CLcddDisplay::LinkLoop, this);
	return fInitStatus;
}

status_t CLcddDisplay::InitCheck()
{
	return fInitStatus;
}

void CLcddDisplay::Publish(int socket, const lcdd_server& server)
{
	// Sent before the socket is shared, so that no drawing comes between.
	static const char kName[] = "client_set -name Glowbar\n";
	send(socket, kName, sizeof(kName) - 1, MSG_NOSIGNAL);
	fCommands++;
	std::lock_guard<std::mutex> lock(fLinkLock);
	fSocket = socket;
	// The count goes up with the new socket under one lock, so the drawing side cannot see one
	// without the other. The first connection is number 1, which leaves 0 free to mean "no screen
	// set up".
	fConnection++;
	fServer = server;
	fLinkStatus = B_OK;
}

void CLcddDisplay::LinkLoop()
{
	// Named, so that what it costs shows per thread.
	pthread_setname_np(pthread_self(), "LcddLink");
	while (!fQuit) {
		int socket;
		{
			std::lock_guard<std::mutex> lock(fLinkLock);
			socket = fSocket;
		}
		// The copy can be used outside the lock because, once this thread runs, no other code
		// replaces or closes the socket until the destructor has joined it.
		if (socket >= 0) {
			Serve(socket);
			continue;
		}
		const bigtime_t started = system_time();
		lcdd_server server;
		socket = lcdd_connect(fAddress, kRetryTimeout, &server, fWake);
		if (socket >= 0) {
			Publish(socket, server);
			continue;
		}
		{
			std::lock_guard<std::mutex> lock(fLinkLock);
			fLinkStatus = socket;
		}
		// The interval runs from the start of the attempt: one refused after 2 ms waits about 998
		// ms more, one that used up its full second waits hardly at all. Rounding up to
		// milliseconds keeps a remainder of 1 us from becoming a poll of 0 ms.
		const bigtime_t left = started + kRetryInterval - system_time();
		if (left > 0 && !fQuit) {
			pollfd wake = {fWake, POLLIN, 0};
			poll(&wake, 1, static_cast<int>((left + 999) / 1000));
		}
	}
}

void CLcddDisplay::Serve(int socket)
{
	// Lives across reads, since a message may arrive in pieces or several may come in one read;
	// only a newline completes one.
	std::string line;
	char buffer[1024];
	while (!fQuit) {
		pollfd fds[2] = {{socket, POLLIN, 0}, {fWake, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0) {
			if (errno == EINTR)
				continue;
			break;
		}
		// On a stop the socket stays open and is left to the destructor. The other ways out lead
		// to Disconnect.
		if ((fds[1].revents & POLLIN) != 0)
			return;
		const ssize_t got = recv(socket, buffer, sizeof(buffer), MSG_DONTWAIT);
		if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
			continue;
		if (got <= 0)
			break;
		bool bye = false;
		for (ssize_t i = 0; i < got; i++) {
			if (buffer[i] != '\n') {
				if (line.size() <= kLongestLine)
					line += buffer[i];
				continue;
			}
			bye = bye || HandleLine(line);
			line.clear();
		}
		if (bye)
			break;
	}
	Disconnect(socket);
}

// Runs on the link thread while Stats may read from another, hence the atomic counter and flag.
bool CLcddDisplay::HandleLine(const std::string& line)
{
	// Keys and menu events are for clients that asked for them; this one asks for none.
	if (line.rfind("huh?", 0) == 0)
		fErrors++;
	else if (line == std::string("listen ") + kScreen)
		fShown = true;
	else if (line == std::string("ignore ") + kScreen)
		fShown = false;
	return line == "bye";
}

void CLcddDisplay::Disconnect(int socket)
{
	// Closing under the lock keeps Flush from sending on a descriptor number that is already
	// closed and perhaps in use for something else.
	std::lock_guard<std::mutex> lock(fLinkLock);
	if (fSocket == socket)
		fSocket = -1;
	close(socket);
	fShown = false;
}

bool CLcddDisplay::SetUpScreen()
{
	uint64 connection;
	{
		std::lock_guard<std::mutex> lock(fLinkLock);
		if (fSocket < 0)
			return false;
		connection = fConnection;
	}
	if (connection == fScreenConnection)
		return true;
	// Commands queued for an older connection are dropped. On the same connection they stay, so a
	// "screen_del" left over from Clear still goes out ahead of the new "screen_add".
	if (fPendingConnection != connection)
		fPending.clear();
	fPendingConnection = connection;
	fScreenConnection = connection;
	fDrawn = false;
	fBarsSent.clear();
	fTitleAdded = false;
	// Matches the priority sent below, so SyncPriority has nothing to send until the quiet time,
	// restarted here, has passed.
	fForeground = true;
	fLastSound = system_time();
	Send(std::string("screen_add ") + kScreen);
	Send(std::string("screen_set ") + kScreen +
	     " -name Glowbar -heartbeat off -priority foreground");
	return true;
}

void CLcddDisplay::Send(const std::string& command)
{
	fPending += command;
	fPending += '\n';
	fCommands++;
}

// True only when the socket took everything. The lock is held while sending, but MSG_DONTWAIT
// keeps a full socket buffer from blocking the caller.
bool CLcddDisplay::Flush()
{
	std::lock_guard<std::mutex> lock(fLinkLock);
	// Dropping the queue loses nothing for good: a new connection has a new number, and
	// SetUpScreen then has every widget sent afresh.
	if (fSocket < 0 || fConnection != fPendingConnection) {
		fPending.clear();
		return false;
	}
	size_t sent = 0;
	while (sent < fPending.size()) {
		const ssize_t taken = send(fSocket, fPending.data() + sent, fPending.size() - sent,
		                           MSG_DONTWAIT | MSG_NOSIGNAL);
		if (taken > 0) {
			sent += size_t(taken);
			continue;
		}
		if (taken < 0 && errno == EINTR)
			continue;
		if (taken < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			break;
		// The link thread sees the end of the connection and closes it.
		shutdown(fSocket, SHUT_RDWR);
		fPending.clear();
		return false;
	}
	// A send may end in the middle of a line; the rest stays at the front and must go out before
	// anything else.
	fPending.erase(0, sent);
	return fPending.empty();
}

void CLcddDisplay::Sync()
{
	// What LCDd has not taken yet holds back anything new: the queue never grows past one
	// frame's changes, and the next frames send the state they find.
	if (!SetUpScreen() || !Flush())
		return;
	SyncTitle();
	SyncBars();
	SyncPriority();
	fDrawn = true;
	Flush();
}

void CLcddDisplay::SyncBars()
{
	const int32 columns = static_cast<int32>(fBarsWanted.size());
	// Going from 20 columns to 16 deletes b17 to b20. The resize then forgets them, or, when
	// columns are added, marks the new ones with -1.
	for (int32 column = columns; column < static_cast<int32>(fBarsSent.size()); column++) {
		if (fBarsSent[size_t(column)] >= 0)
			Send(std::string("widget_del ") + kScreen + " " + bar_widget(column));
	}
	fBarsSent.resize(size_t(columns), -1);
	const bool moved = fBarsBottomRow != fBarsSentBottomRow;
	for (int32 column = 0; column < columns; column++) {
		int32& sent = fBarsSent[size_t(column)];
		const int32 wanted = fBarsWanted[size_t(column)];
		if (sent < 0)
			Send(std::string("widget_add ") + kScreen + " " + bar_widget(column) + " vbar");
		// With bottom row 4, a length of 5 in column 3 goes out as "widget_set glowbar b4 4 4 5".
		// A change of bottom row resends unchanged lengths too, as each command carries the row.
		if (sent != wanted || moved)
			Send(std::string("widget_set ") + kScreen + " " + bar_widget(column) + " " +
			     std::to_string(column + 1) + " " + std::to_string(fBarsBottomRow) + " " +
			     std::to_string(wanted));
		sent = wanted;
	}
	fBarsSentBottomRow = fBarsBottomRow;
}

void CLcddDisplay::SyncTitle()
{
	if (!fTitleWanted) {
		if (fTitleAdded)
			Send(std::string("widget_del ") + kScreen + " " + kTitleWidget);
		fTitleAdded = false;
		return;
	}
	// A widget just added gets its text without the comparison, because the remembered text may
	// belong to one deleted earlier.
	if (!fTitleAdded) {
		Send(std::string("widget_add ") + kScreen + " " + kTitleWidget + " string");
		fTitleAdded = true;
	} else if (fTitleSentText == fTitleText && fTitleSentRow == fTitleRow)
		return;
	Send(std::string("widget_set ") + kScreen + " " + kTitleWidget + " 1 " +
	     std::to_string(fTitleRow + 1) + " " + lcdd_quoted(fTitleText));
	fTitleSentText = fTitleText;
	fTitleSentRow = fTitleRow;
}

void CLcddDisplay::SyncPriority()
{
	// Looked at only when something is drawn, so the screen steps back at the first drawing call
	// after the quiet time.
	const bool foreground = system_time() - fLastSound < kQuietBeforeBackground;
	if (foreground == fForeground)
		return;
	Send(std::string("screen_set ") + kScreen + " -priority " +
	     (foreground ? "foreground" : "background"));
	fForeground = foreground;
}

void CLcddDisplay::DrawBars(const int32* lengths, int32 columns, int32 firstRow, int32 rows)
{
	fBarsWanted.assign(lengths, lengths + std::max<int32>(columns, 0));
	// Rows come in counted from 0: a first row of 1 and 3 rows end at index 3, which is row 4 for
	// LCDd, the same as 1 + 3.
	fBarsBottomRow = firstRow + rows;
	if (std::any_of(fBarsWanted.begin(), fBarsWanted.end(),
	                [](int32 length) { return length > 0; }))
		fLastSound = system_time();
	// A text row inside the bars' rows would be drawn over.
	if (fTitleWanted && fTitleRow >= firstRow)
		fTitleWanted = false;
	Sync();
}

void CLcddDisplay::DrawTextRow(const char* cells, int8 row, int8 width)
{
	fTitleWanted = true;
	// Stops at the terminator or at width, whichever comes first; a width of 0 or less gives an
	// empty text.
	fTitleText.assign(cells, strnlen(cells, width > 0 ? size_t(width) : 0));
	fTitleRow = row;
	Sync();
}

std::string CLcddDisplay::ShownText(std::string_view text, size_t maxCells)
{
	return lcdd_text(text, maxCells);
}

void CLcddDisplay::Clear()
{
	if (fScreenConnection == 0 || !fDrawn)
		return;
	Send(std::string("screen_del ") + kScreen);
	Flush();
	// Makes the next drawing call set the screen up again on the same connection.
	fScreenConnection = 0;
	fBarsWanted.clear();
	fTitleWanted = false;
}

bigtime_t CLcddDisplay::FramePause(int32, int32)
{
	return kFramePause;
}

bool CLcddDisplay::Gone()
{
	std::lock_guard<std::mutex> lock(fLinkLock);
	return fSocket < 0;
}

status_t CLcddDisplay::Reopen()
{
	std::lock_guard<std::mutex> lock(fLinkLock);
	return fSocket >= 0 ? B_OK : fLinkStatus;
}

bool CLcddDisplay::OwnSize(int32* columns, int32* rows)
{
	// The size outlives a lost connection, since Disconnect leaves fServer as it was.
	std::lock_guard<std::mutex> lock(fLinkLock);
	if (fServer.columns <= 0)
		return false;
	*columns = fServer.columns;
	*rows = fServer.rows;
	return true;
}

int32 CLcddDisplay::PixelRowsPerCell()
{
	std::lock_guard<std::mutex> lock(fLinkLock);
	return fServer.cellHeight > 0 ? fServer.cellHeight : 8;
}

lcdd_display_stats CLcddDisplay::Stats()
{
	lcdd_display_stats stats;
	stats.commands = fCommands;
	stats.errors = fErrors;
	stats.shown = fShown;
	// Only the connection count needs the lock; the values above are atomics, each read on its
	// own.
	std::lock_guard<std::mutex> lock(fLinkLock);
	stats.connections = fConnection;
	return stats;
}

bool CLcddDisplay::Server(lcdd_server* server)
{
	std::lock_guard<std::mutex> lock(fLinkLock);
	if (fServer.columns <= 0)
		return false;
	*server = fServer;
	return true;
}

BSerialPort* CLcddDisplay::Port()
{
	return NULL;
}

void CLcddDisplay::AutoWrap(bool) {}
void CLcddDisplay::AutoScroll(bool) {}
void CLcddDisplay::Cursor(bool, bool) {}
void CLcddDisplay::Backlight(bool) {}
void CLcddDisplay::Home() {}
void CLcddDisplay::DisplayString(const char*) {}
void CLcddDisplay::DisplayString(const char*, int8, int8) {}
void CLcddDisplay::DisplayString(const char*, int8, int8, int8) {}
void CLcddDisplay::CursorTo(int8, int8) {}
void CLcddDisplay::Write(const char*, int32) {}
void CLcddDisplay::InitHorizontalBarGraph() {}
void CLcddDisplay::InitVerticalBarGraph() {}
void CLcddDisplay::InitThinVerticalBarGraph() {}
void CLcddDisplay::DrawVerticalBar(int8, int8) {}
void CLcddDisplay::DrawHorizontalBar(int8, int8, bool, int8) {}
