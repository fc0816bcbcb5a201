// The render thread: paints the levels on the LCD, one frame at a time, paced by the line.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/display/LineTiming.h>
#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/display/StartUpSequence.h>
#include <addon/plugin/BarCells.h>
#include <addon/plugin/TitleScroll.h>

#include <Autolock.h>

#include <algorithm>

namespace {

// How often a module that went away is looked for again.
constexpr bigtime_t kReopenInterval = 1000000;
// The steps of that wait, in which a stop is noticed.
constexpr bigtime_t kReopenWaitStep = 10000;

// Slack on top of the line time, so that scheduling jitter never lets the discard at the end
// of a frame cut a command that is still on its way.
constexpr bigtime_t kFrameSlack = 10000;

// Line bytes a frame is always given: 4 a column (one bar command each) up to four rows, one
// a character cell on taller displays.
int64 frame_budget_bytes(int32 width, int32 height)
{
	return static_cast<int64>(std::max(height, 4)) * width;
}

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
	do {
		bigtime_t pause = 0;
		bool gone;
		{
			BAutolock lock(fLock);
			gone = ModuleGone();
			if (!gone)
				pause = DrawFrame(scroll);
		}
		if (gone) {
			WaitForReopen();
			BAutolock lock(fLock);
			ReopenModule();
			continue;
		}
		snooze(pause);
		// Whatever the driver still holds would reach the LCD late; the next frame replaces it.
		BAutolock lock(fLock);
		if (BSerialPort* port = fDisplay->Port())
			port->ClearOutput();
	} while (!fQuitRender);
}

bool CGlowbar_Plugin::ModuleGone()
{
	return fDisplay != NULL && fDisplay->ModuleGone();
}

void CGlowbar_Plugin::WaitForReopen()
{
	// Without fLock, so that the player's frames and the preferences window go on; a stop ends
	// the wait at once, so Cleanup never waits for a module that is not there.
	const bigtime_t until = system_time() + kReopenInterval;
	while (!fQuitRender && system_time() < until)
		snooze(kReopenWaitStep);
}

void CGlowbar_Plugin::ReopenModule()
{
	// The preferences window may have put another display in place meanwhile.
	if (fQuitRender || !ModuleGone())
		return;
	if (fDisplay->Reopen() == B_OK)
		send_start_up_sequence(*fDisplay);
}

bigtime_t CGlowbar_Plugin::DrawFrame(CTitleScroll& scroll)
{
	const int32 rows = fDisplayHeight - (fDisplaySongInfo ? 1 : 0);
	if (fDisplaySongInfo)
		DrawTitleAndBarRows(scroll, rows);
	else
		DrawBars(rows);

	// The pause covers every byte put on the line since the last discard, this frame's and any
	// sent between frames (the start-up sequence), so that the discard only ever meets bytes
	// that have left already.
	BSerialPort* port = fDisplay->Port();
	const int64 characters =
	    std::max(fDisplay->TakeBytesSent(), frame_budget_bytes(fDisplayWidth, fDisplayHeight));
	// Without a port, at the module's 19200 bit/s and 10 bits a character.
	const bigtime_t lineTime =
	    port != NULL ? line_time_us(characters, *port) : line_time_us(characters, 0, 10);
	return lineTime + kFrameSlack;
}

void CGlowbar_Plugin::DrawBars(int32 rows)
{
	for (int32 column = 0; column < fDisplayWidth; column++)
		fDisplay->DrawVerticalBar(column, bar_length(fLevels[column], rows));
}
