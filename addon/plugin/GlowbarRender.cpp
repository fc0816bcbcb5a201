// SPDX-License-Identifier: GPL-2.0-or-later
// The render thread: paints the levels on the LCD, one frame at a time, paced by the display.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/display/BarCells.h>
#include <addon/display/SerialDisplay.h>
#include <addon/display/StartUpSequence.h>
#include <addon/plugin/TitleScroll.h>

#include <Autolock.h>
#include <TerminalText.h>

#include <algorithm>
#include <cstdio>

namespace {

// How often a display that went away is looked for again.
constexpr bigtime_t kReopenInterval = 1000000;
// The steps of that wait, in which a stop, or a display that came back by itself, is noticed.
constexpr bigtime_t kReopenWaitStep = 10000;

// The widest display drawn: one column a band of the spectrum.
constexpr int32 kMostColumns = 76;

} // namespace

int32 CGlowbar_Plugin::ThreadStartFunc(void* plugin)
{
	static_cast<CGlowbar_Plugin*>(plugin)->AsyncRender();
	return 0;
}

void CGlowbar_Plugin::AsyncRender()
{
	if (fQuitRender)
		return;
	CTitleScroll scroll;
	bool saidGone = false;
	do {
		bigtime_t pause = 0;
		bool gone;
		{
			BAutolock lock(fLock);
			gone = DisplayGone();
			if (gone != saidGone)
				SayDisplayChange(gone);
			saidGone = gone;
			if (!gone)
				pause = DrawFrame(scroll);
		}
		if (gone) {
			WaitForReopen();
			BAutolock lock(fLock);
			ReopenDisplay();
			continue;
		}
		snooze(pause);
		// Whatever the driver still holds would reach the LCD late; the next frame replaces it.
		BAutolock lock(fLock);
		if (BSerialPort* port = fDisplay->Port())
			port->ClearOutput();
	} while (!fQuitRender);
}

void CGlowbar_Plugin::SayDisplayChange(bool gone)
{
	// A player that runs as a service has only its log to tell that the LCD went or came back:
	// a line for each, not one for each look.
	const std::string port = terminal_text(fDisplayDevice.String());
	if (gone)
		fprintf(stderr, "Glowbar: no LCD on '%s'; looking for it about once a second\n",
		        port.c_str());
	else
		fprintf(stderr, "Glowbar: found the LCD on '%s'\n", port.c_str());
}

bool CGlowbar_Plugin::DisplayGone()
{
	return fDisplay != NULL && fDisplay->Gone();
}

void CGlowbar_Plugin::WaitForReopen()
{
	// Without fLock but for a look at whether the display is back, so that the player's frames
	// and the preferences window go on; a stop ends the wait at once, so Cleanup never waits
	// for a display that is not there.
	const bigtime_t until = system_time() + kReopenInterval;
	while (!fQuitRender && system_time() < until) {
		snooze(kReopenWaitStep);
		BAutolock lock(fLock);
		if (!DisplayGone())
			return;
	}
}

void CGlowbar_Plugin::ReopenDisplay()
{
	// The preferences window may have put another display in place meanwhile.
	if (fQuitRender || fDisplay == NULL)
		return;
	if (fDisplay->Reopen() == B_OK)
		send_start_up_sequence(*fDisplay);
}

void CGlowbar_Plugin::FollowDisplaySize()
{
	int32 columns = fDisplayWidth;
	int32 rows = fDisplayHeight;
	if (fDisplay->OwnSize(&columns, &rows))
		columns = std::min(columns, kMostColumns);
	fDrawnHeight = rows;
	if (columns != fDrawnWidth)
		ResizeLevels(columns);
}

bigtime_t CGlowbar_Plugin::DrawFrame(CTitleScroll& scroll)
{
	FollowDisplaySize();
	if (fDisplaySongInfo) {
		if (TakeNewInfo())
			DrawTitle(scroll);
		DrawBars(1);
	} else
		DrawBars(0);
	return fDisplay->FramePause(fDrawnWidth, fDrawnHeight);
}

void CGlowbar_Plugin::DrawBars(int32 firstRow)
{
	const int32 rows = std::max<int32>(fDrawnHeight - firstRow, 0);
	const int32 pixelRows = fDisplay->PixelRowsPerCell();
	int32 lengths[kMostColumns];
	const int32 columns = std::clamp<int32>(fDrawnWidth, 0, kMostColumns);
	for (int32 column = 0; column < columns; column++)
		lengths[column] = bar_length(fLevels[column], rows, pixelRows);
	fDisplay->DrawBars(lengths, columns, firstRow, rows);
}
