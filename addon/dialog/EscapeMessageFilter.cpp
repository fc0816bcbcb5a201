// SPDX-License-Identifier: GPL-2.0-or-later

#include "EscapeMessageFilter.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>

CEscapeMessageFilter::CEscapeMessageFilter(BHandler* dialog)
    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fDialog(dialog)
{
}

CEscapeMessageFilter::~CEscapeMessageFilter() {}

filter_result CEscapeMessageFilter::Filter(BMessage* message, BHandler** target)
{
	int8 byte;
	if (message->what == B_KEY_DOWN && message->FindInt8("byte", 0, &byte) == B_OK &&
	    byte == B_ESCAPE)
		*target = fDialog;
	return B_DISPATCH_MESSAGE;
}
