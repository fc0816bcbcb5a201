// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <mtxorb/ModuleModel.h>
#include <mtxorb/ModuleParser.h>
#include <mtxorb/ModuleScreen.h>
#include <mtxorb/ModuleStats.h>
#include <mtxorb/OutputFile.h>
#include <mtxorb/PortLink.h>
#include <mtxorb/PseudoTerminal.h>
#include <mtxorb/VirtualLine.h>

#include <SupportDefs.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A Matrix Orbital module on a pseudo-terminal, for use inside a program: whatever is written
// to its port reaches the module's screen at the pace the port's line settings allow, and a
// flush of the port throws away what the line had not carried yet. A thread of its own reads
// the port; the screen and the counts are read as snapshots from any thread.
//
// The module keeps a speed of its own, as a real one does: bytes the writer's port sends at
// another speed are framing errors to it, dropped without effect and counted (speed_mismatch).
// FE 39 changes its speed as its firmware's manual says.
class CModuleEmulator
{
public:
	static constexpr int32 kDefaultBitsPerSecond = 19200;

	// The module runs at `bitsPerSecond`, and its port starts there (8N1, raw); the writer may
	// change the port's settings, and the line follows them. Check InitCheck() before use.
	CModuleEmulator(int32 columns, int32 rows, int32 bitsPerSecond = kDefaultBitsPerSecond,
	                ModuleModel model = kDefaultModuleModel, module_firmware firmware = {});
	~CModuleEmulator();
	CModuleEmulator(const CModuleEmulator&) = delete;
	CModuleEmulator& operator=(const CModuleEmulator&) = delete;

	status_t InitCheck() const { return fInitStatus; }

	// The device a writer opens, e.g. /dev/pts/7.
	const std::string& SlavePath() const { return fTerminal.SlavePath(); }
	// Publishes the port as NAME in the user's ports folder, replacing an earlier name of this
	// module; the link goes when the module does.
	status_t Publish(const char* name);
	// The published link's path, empty before Publish.
	std::string PublishedPath() const;

	// Every byte that leaves the line from now on is appended to the file, unframed.
	status_t StartCapture(const char* path);
	// Every burst that leaves the line from now on is appended to the file as a line of text:
	// when its first and its last byte left (seconds since the module started, to the
	// microsecond), then its bytes in hexadecimal: "0.052083 0.093229 FE 3D 01 08 ...".
	status_t StartTimedCapture(const char* path);
	// The first failure to write the capture or the timed capture, else B_OK.
	status_t CaptureStatus() const;
	status_t TimedCaptureStatus() const;

	CModuleScreen Screen() const;
	// Makes it a module of another size, its screen as a module's after power-on; the line and
	// the port go on as they were. 1-40 columns by 1-4 rows.
	void Resize(int32 columns, int32 rows);
	module_stats Stats() const;
	// The speed the module runs at now, in bits per second.
	int32 ModuleSpeed() const { return fModuleSpeed; }
	std::string RenderText() const;
	status_t RenderPng(const char* path, int32 width, int32 height) const;

	// Ends the line thread, closes the capture and takes the published link down; the screen
	// and the counts stay readable. Called by the destructor.
	void Stop();

private:
	void Run();
	void ReadPort(int64 now);
	void FlushPort(int64 now);
	void NoteWaitingInPort();
	size_t LineRoom() const;
	void Deliver(int64 now);
	void SendAnswers(int64 now);
	// The line has been idle long enough: the burst is complete. Called with fLock held.
	void EndBurst();
	int64 IdleGap() const;
	// From the settings on the slave, what a UART would use: fCharacterTime and fLineRate.
	void ReadLineSettings();

	status_t OpenCapture(const char* path, COutputFile& capture);

	status_t fInitStatus = B_NO_INIT;
	std::atomic<int32> fModuleSpeed; // set by the line thread
	int64 fStartTime;
	CPseudoTerminal fTerminal;
	int fWakeFd = -1;
	// The bytes the line takes from the port ahead of sending them.
	static constexpr size_t kMinLineRoom = 4;
	static constexpr size_t kMaxLineRoom = 64;
	static constexpr int64 kLineRoomTime = 5000000; // ns
	static constexpr int64 kMinIdleGap = 1000000;   // ns

	CVirtualLine fLine; // line thread only
	// The line's character time as the writer has set it, read once a wake: its settings cost
	// two system calls.
	int64 fCharacterTime = 0; // line thread only
	int32 fLineRate = 0;      // line thread only: the port's bits per second
	// Bytes the writer had put in the port that the line had not read, at the last look.
	size_t fWaitingInPort = 0; // line thread only
	// The earliest the port's bytes could have started: they were there, or came while the line
	// was too full to look, since then. -1 while the port is watched for them and empty.
	int64 fReadyFrom = -1; // line thread only
	// The module's answers on their way back, each with the time its stop bit is sent.
	std::deque<std::pair<int64, uint8>> fAnswers; // line thread only
	int64 fAnswerLineFreeAt = 0;                  // line thread only

	mutable std::mutex fLock;
	CModuleScreen fScreen;               // guarded by fLock
	CModuleParser fParser;               // guarded by fLock
	uint64 fFlushedBytes = 0;            // guarded by fLock
	uint64 fSpeedMismatch = 0;           // guarded by fLock
	COutputFile fCapture;                // guarded by fLock
	COutputFile fTimedCapture;           // guarded by fLock
	int64 fFirstDeparture = -1;          // guarded by fLock
	int64 fLastDeparture = -1;           // guarded by fLock
	std::vector<uint8> fBurst;           // guarded by fLock
	int64 fBurstStart = -1;              // guarded by fLock
	std::vector<uint8> fShownAfterBurst; // guarded by fLock
	uint64 fScreenUpdates = 0;           // guarded by fLock
	CPortLink fLink;                     // guarded by fLock

	std::atomic<bool> fQuit = false;
	std::thread fThread;
};
