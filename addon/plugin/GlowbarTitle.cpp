// SPDX-License-Identifier: GPL-2.0-or-later
// Title mode: the song title on the top row, the bars in the rows below it.

#include <addon/plugin/GlowbarPlugin.h>

#include <addon/display/SerialDisplay.h>
#include <addon/plugin/TitleScroll.h>

#include <addon/frontend/KvAmp_FrontEnd.h>

#include <cstring>
#include <string>

namespace {

// The longest title a record holds, and the most cells it is shown in: a character the display
// lacks may take more than one cell ("ss" for ß), and the display call counts in int8.
constexpr size_t kTitleBytes = sizeof(FrontEndInfo::fTitle);

} // namespace

bool CGlowbar_Plugin::TakeNewInfo()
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
	return newInfo;
}

void CGlowbar_Plugin::DrawTitle(CTitleScroll& scroll)
{
	// The record's bytes are text from the player, never commands: each character becomes one
	// of the display's cells, and the scroll counts cells.
	const std::string title = fDisplay->ShownText(fFrontEnd->fInfo.Title(), kTitleBytes);
	const int32 length = static_cast<int32>(title.size());
	const int32 offset = scroll.Begin(length, system_time(), fScrollInterval);
	if (offset < 0)
		return;

	const int32 width = fDrawnWidth;
	fDisplay->DrawTextRow(title.c_str() + offset, 0, static_cast<int8>(width));
	scroll.End(length, width, system_time());
}
