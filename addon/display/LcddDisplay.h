// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A display that LCDd, the LCDproc server, drives, reached over its text protocol: the add-on
// is one of its clients ("Glowbar") with a screen of its own, a vbar widget a column and a
// string widget for a row of text. Only widgets that changed are sent.
//
// A link thread of the display's own makes the connection, reads LCDd's replies and messages
// as they come, and, when LCDd goes away, connects again about once a second; the drawing
// calls never wait for LCDd: while it is away, or slow to take what was sent, they drop what
// they cannot send and send the newest state once it can take it.

#include <addon/display/LcddAddress.h>
#include <addon/display/LcddConnection.h>
#include <addon/display/SerialDisplay.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the display sent and heard, for tests and benchmarks.
struct lcdd_display_stats
{
	uint64 commands = 0;    // command lines sent
	uint64 errors = 0;      // "huh?" answers
	uint64 connections = 0; // connections made
	bool shown = false;     // LCDd shows the screen now ("listen" came after any "ignore")
};

class CLcddDisplay : public ISerialDisplay
{
public:
	CLcddDisplay();
	~CLcddDisplay() override;

	CLcddDisplay(const CLcddDisplay&) = delete;
	CLcddDisplay& operator=(const CLcddDisplay&) = delete;

	// Connects to the LCDd a port name for LCDd gives (is_lcdd_port_name); without it, the link
	// thread tries again about once a second.
	status_t Init(const char* portName) override;
	status_t Init(int32 portIndex) override;
	status_t InitCheck() override;

	// LCDd keeps the cursor, wrap, scroll and backlight of the display; a client sets none.
	void AutoWrap(bool on) override;
	void AutoScroll(bool on) override;
	void Cursor(bool underline, bool blinkingBlock) override;
	void Backlight(bool on) override;
	// Removes the screen from LCDd, when anything was drawn on it; the next drawing sets it up
	// again.
	void Clear() override;
	void Home() override;

	// LCDd takes widgets, not a stream of bytes: these send nothing.
	void DisplayString(const char* text) override;
	void DisplayString(const char* text, int8 column, int8 row) override;
	void DisplayString(const char* text, int8 column, int8 row, int8 maxLength) override;
	void CursorTo(int8 column, int8 row) override;
	void Write(const char* bytes, int32 length) override;
	void InitHorizontalBarGraph() override;
	void InitVerticalBarGraph() override;
	void InitThinVerticalBarGraph() override;
	void DrawVerticalBar(int8 column, int8 length) override;
	void DrawHorizontalBar(int8 column, int8 row, bool rightToLeft, int8 length) override;

	BSerialPort* Port() override;

	// LCDd's size, from its answer to the last connection made.
	bool OwnSize(int32* columns, int32* rows) override;
	int32 PixelRowsPerCell() override;
	// Also the screen's priority: foreground while a bar stands above 0, background after a
	// few seconds of all bars at 0, so that other clients' screens show while the music rests.
	void DrawBars(const int32* lengths, int32 columns, int32 firstRow, int32 rows) override;
	std::string ShownText(std::string_view text, size_t maxCells) override;
	void DrawTextRow(const char* cells, int8 row, int8 width) override;
	// A frame every 1/20 s: LCDd draws only a few a second.
	bigtime_t FramePause(int32 columns, int32 rows) override;
	bool Gone() override;
	// Never waits: the link thread makes the connection, this only tells whether it has one.
	status_t Reopen() override;

	lcdd_display_stats Stats();
	// What LCDd said of itself at the last connection; false before the first.
	bool Server(lcdd_server* server);

private:
	void Publish(int socket, const lcdd_server& server);
	void LinkLoop();
	void Serve(int socket);
	// Whether LCDd said goodbye.
	bool HandleLine(const std::string& line);
	void Disconnect(int socket);

	bool SetUpScreen();
	void Send(const std::string& command);
	bool Flush();
	void Sync();
	void SyncBars();
	void SyncTitle();
	void SyncPriority();

	status_t fInitStatus;
	lcdd_address fAddress;

	std::mutex fLinkLock;
	int fSocket;             // guarded by fLinkLock; -1 while there is no connection
	uint64 fConnection;      // guarded by fLinkLock; counts the connections made
	lcdd_server fServer;     // guarded by fLinkLock
	status_t fLinkStatus;    // guarded by fLinkLock; why the last attempt failed
	std::atomic<bool> fQuit; // the link thread's stop flag
	int fWake;               // an eventfd that wakes the link thread to stop
	std::thread fLinkThread;
	std::atomic<uint64> fCommands;
	std::atomic<uint64> fErrors;
	std::atomic<bool> fShown;

	// The drawing side: called with the plug-in's lock held, one caller at a time. What is
	// wanted is kept apart from what was sent, so that what LCDd could not take at once goes
	// out, in its newest state, when it can.
	uint64 fScreenConnection;  // the connection the screen is set up on; 0 for none
	bool fDrawn;               // anything drawn since the screen was set up
	std::string fPending;      // command lines the socket has not taken yet
	uint64 fPendingConnection; // the connection they are meant for
	std::vector<int32> fBarsWanted;
	int32 fBarsBottomRow;         // counted from 1, as LCDd counts
	std::vector<int32> fBarsSent; // a length a column; -1 for a widget not added yet
	int32 fBarsSentBottomRow;
	bool fTitleWanted;
	std::string fTitleText;
	int32 fTitleRow;
	bool fTitleAdded;
	std::string fTitleSentText;
	int32 fTitleSentRow;
	bool fForeground;
	bigtime_t fLastSound;
};
