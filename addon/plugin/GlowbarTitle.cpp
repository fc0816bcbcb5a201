// Title mode: the song title on the top row, the bars in the rows below from the module's bar
// characters.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/display/MatrixOrbitalSerialDisplay.h>
#include <addon/plugin/BarCells.h>
#include <addon/plugin/TitleScroll.h>

#include <addon/frontend/KvAmp_FrontEnd.h>
#include <charset/ModuleText.h>

#include <cstring>
#include <string>

namespace {

// The longest title a record holds, and the most cells it is shown in: a character the font
// lacks may take more than one cell ("ss" for ß), and the display call counts in int8.
constexpr size_t kTitleBytes = sizeof(FrontEndInfo::fTitle);

} // namespace

void CGlowbar_Plugin::DrawTitleAndBarRows(CTitleScroll& scroll, int32 rows)
{
	// The flag is a hint read without the mailbox; only a record that came in moves the title.
	KvAFE_Receiver* receiver = fFrontEnd->fReceiver;
	const bool newInfo = receiver->fNewInfo;
	if (newInfo && receiver->Lock()) {
		memcpy(&fFrontEnd->fInfo, &receiver->fLatestInfo, sizeof(FrontEndInfo));
		receiver->fNewInfo = false;
		receiver->Unlock();
	}
	if (!fFrontEnd->fSendRequests)
		fFrontEnd->SendInfoRequest();
	if (newInfo)
		DrawTitle(scroll);

	const int32 width = fDisplayWidth;
	char cells[128]; // one a column; int8 widths stay below
	for (int32 row = 1; row < fDisplayHeight; row++) {
		const int32 rowsBelow = (fDisplayHeight - 1 - row) * kPixelRowsPerCell;
		fDisplay->CursorTo(0, row);
		for (int32 column = 0; column < width; column++)
			cells[column] = bar_cell(fLevels[column], rows, rowsBelow);
		fDisplay->Write(cells, width);
	}
}

void CGlowbar_Plugin::DrawTitle(CTitleScroll& scroll)
{
	// The record's bytes are text from the player, never commands: each character becomes one
	// of the module's cells, and the scroll counts cells.
	const std::string title = module_text(fFrontEnd->fInfo.Title(), kTitleBytes);
	const int32 length = static_cast<int32>(title.size());
	const int32 offset = scroll.Begin(length, system_time(), fScrollInterval);
	if (offset < 0)
		return;

	const int32 width = fDisplayWidth;
	fDisplay->DisplayString(title.c_str() + offset, 0, 0, width);
	for (int32 blank = length; blank < width; blank++)
		fDisplay->DisplayString(" ");
	scroll.End(length, width, system_time());
}
