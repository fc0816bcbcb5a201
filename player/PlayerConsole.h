#pragma once

#include "PlayerControls.h"
#include "PlayerState.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class CTerminalMode;

// The player's text console, in a thread of its own: it turns SIGINT and SIGTERM into a clean
// quit, and when standard input and output are a terminal it takes the keys (space, n, p, a,
// q) and redraws the LCD picture and the track's progress in place, at the terminal's width
// (followed through SIGWINCH). The caller blocks these signals in every thread before it
// starts any (block_stop_signals), so they arrive here.
class CPlayerConsole
{
public:
	// picture gives the LCD as terminal text no wider than the terminal's width, or an empty
	// string when there is none to show.
	CPlayerConsole(IPlayerControls& controls, const CPlayerState& state,
	               std::function<std::string(int32 width)> picture, bool interactive);
	~CPlayerConsole();

	status_t Start();
	// Ends the thread, draws the last picture and gives the terminal back.
	void Stop();
	// True once a signal asked the player to stop.
	bool Signalled() const { return fSignalled; }

private:
	void Run();
	void Draw();

	IPlayerControls& fControls;
	const CPlayerState& fState;
	std::function<std::string(int32 width)> fPicture;
	bool fInteractive;
	std::unique_ptr<CTerminalMode> fTerminal;
	int fSignalFd = -1;
	int fWakeFd = -1;
	bool fFirstDraw = true;
	int32 fDrawnWidth = 0;
	bool fRestoreCursor = false;
	std::string fNotice; // a line under the keys until fNoticeEnd
	bigtime_t fNoticeEnd = 0;
	bool fSignalled = false; // written by the console thread, read after Stop
	std::thread fThread;
};

// Blocks SIGINT, SIGTERM and SIGWINCH in the calling thread and in every thread it starts
// afterwards.
void block_stop_signals();
