// SPDX-License-Identifier: GPL-2.0-or-later

#include "AboutBox.h"

#include <addon/dialog/Color.h>

#include <Alert.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <TextView.h>

#include <cstring>
#include <memory>

namespace {

const char* const kAboutText = "Glowbar Plugin\n"
                               "Version 1.1\n"
                               "\n"
                               "Music on a Matrix Orbital character LCD.\n"
                               "Written by the Glowbar developers.\n"
                               "Help: the doc folder beside the player.";

} // namespace

void run_about_box()
{
	BAlert* alert = new BAlert("GlowbarPlugin_About", kAboutText, "OK", NULL, NULL,
	                           B_WIDTH_AS_USUAL, B_INFO_ALERT);
	BTextView* textView = alert->TextView();

	// The name line large, everything from "Version" on in the plain font.
	const std::unique_ptr<text_run_array, void (*)(text_run_array*)> runs(
	    BTextView::AllocRunArray(2), BTextView::FreeRunArray);
	BFont titleFont(be_plain_font);
	titleFont.SetSize(20);
	runs->runs[0].offset = 0;
	runs->runs[0].font = titleFont;
	runs->runs[0].color = CColor::Black;
	runs->runs[1].offset = strchr(kAboutText, '\n') - kAboutText + 1;
	runs->runs[1].font = *be_plain_font;
	runs->runs[1].color = CColor::Black;

	textView->SetStylable(true);
	textView->SetRunArray(0, textView->TextLength(), runs.get());
	alert->SetShortcut(0, B_ESCAPE);

	BView* topView = alert->ChildAt(0);
	topView->ResizeToPreferred();
	const BRect bounds = topView->Bounds();
	alert->ResizeTo(bounds.right - bounds.left, bounds.bottom - bounds.top);

	alert->Go();
}
