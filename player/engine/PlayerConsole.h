// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <player/engine/PlayerControls.h>
#include <player/engine/PlayerState.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CTerminalMode;

// The player's text console, in a thread of its own: when standard input and output are a
// terminal it takes the keys (space, n, p, a, q) and redraws the LCD picture and the track's
// progress in place, at the terminal's width (drawn again at once when told it changed).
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
	// Draws at once, from any thread: the terminal's size changed.
	void Redraw();

private:
	void Run();
	void Draw();

	IPlayerControls& fControls;
	const CPlayerState& fState;
	std::function<std::string(int32 width)> fPicture;
	bool fInteractive;
	std::unique_ptr<CTerminalMode> fTerminal;
	int fWakeFd = -1;
	std::atomic<bool> fStopping = false;
	int32 fDrawnWidth = 0;
	std::string fNotice; // a line under the keys until fNoticeEnd
	bigtime_t fNoticeEnd = 0;
	std::thread fThread;
};
