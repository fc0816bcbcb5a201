// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The window an open pop-up menu lives in. It shows a copy of the menu's items, so that it
// never touches the menu, which belongs to the field's window; the choice goes back to the
// field as a message.

#include <Messenger.h>
#include <Window.h>

#include <string>
#include <vector>

namespace glowbar_interface {

enum
{
	kMsgMenuPicked = '_MPK', // "index": the item picked
	kMsgMenuClosed = '_MCL', // closed without a choice
};

struct CMenuEntry
{
	std::string label;
	bool marked = false;
	bool enabled = true;
	bool separator = false;
};

class CMenuWindow : public BWindow
{
public:
	// leftTop: screen point under the field; minWidth: the width of the field's menu part.
	CMenuWindow(const char* title, const std::vector<CMenuEntry>& entries, BPoint leftTop,
	            float minWidth, const BMessenger& field);

	// A click outside the menu reaches it as a mouse-down outside its bounds: it closes.
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void Close();

private:
	BMessenger fField;
};

} // namespace glowbar_interface
