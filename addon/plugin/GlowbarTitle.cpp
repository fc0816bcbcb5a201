// Title mode: the song title on the top row, the bars in the rows below from the module's bar
// characters.

#include "GlowbarPlugin.h"

#include "BarCells.h"
#include "SerialDisplay.h"
#include "TitleScroll.h"

#include <KvAmp_FrontEnd.h>

#include <cstring>

namespace {

// The longest title a record holds.
constexpr size_t kTitleBytes = sizeof(FrontEndInfo::fTitle);

// Copies the title out of the record, NUL-terminated; a record without a NUL gives all its
// title bytes.
int32 copy_title(const FrontEndInfo& info, char (&title)[kTitleBytes + 1])
{
	const std::string_view text = info.Title();
	memcpy(title, text.data(), text.size());
	title[text.size()] = '\0';
	return static_cast<int32>(text.size());
}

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
	char title[kTitleBytes + 1];
	const int32 length = copy_title(fFrontEnd->fInfo, title);
	const int32 offset = scroll.Begin(length, system_time(), fScrollInterval);
	if (offset < 0)
		return;

	const int32 width = fDisplayWidth;
	fDisplay->DisplayString(title + offset, 0, 0, width);
	for (int32 blank = length; blank < width; blank++)
		fDisplay->DisplayString(" ");
	scroll.End(length, width, system_time());
}
