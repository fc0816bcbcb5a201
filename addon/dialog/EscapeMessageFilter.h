// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <MessageFilter.h>

// Redirects every Esc key-down in a window to the dialog view, whichever view has the focus,
// so that Esc always cancels the dialog.
class CEscapeMessageFilter : public BMessageFilter
{
public:
	explicit CEscapeMessageFilter(BHandler* dialog);
	virtual ~CEscapeMessageFilter();

	// Never drops a message; only changes the target of Esc key-downs.
	virtual filter_result Filter(BMessage* message, BHandler** target);

private:
	BHandler* fDialog; // not owned
};
