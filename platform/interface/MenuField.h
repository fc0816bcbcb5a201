// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A label and a pop-up menu beside it. The field shows the menu's marked item (when the menu
// takes its label from the marked item) or else the menu's name. A click, the space bar or
// the down arrow opens the menu in a window of its own under the field; picking an item marks
// it (in radio mode), invokes it and closes the menu; Esc or a click elsewhere closes it.

#include <Menu.h>
#include <View.h>

#include <Messenger.h>

#include <string>

class BMenuItem;

class BMenuField : public BView
{
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
	           uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	           uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField(); // deletes the menu

	virtual void AttachedToWindow() override;
	virtual void Draw(BRect updateRect) override;
	virtual void MouseDown(BPoint where) override;
	virtual void MouseUp(BPoint where) override;
	virtual void KeyDown(const char* bytes, int32 numBytes) override;
	virtual void MessageReceived(BMessage* message) override;
	virtual void GetPreferredSize(float* width, float* height) override;

	BMenu* Menu() const { return fMenu; }
	BMenuItem* MenuItem() const; // the item the field shows, NULL when it shows the name
	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	// Where the menu part starts, in the field's coordinates.
	void SetDivider(float divider);
	float Divider() const { return fDivider; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	// The text the menu part shows now.
	const char* MenuLabel() const;
	bool IsMenuOpen() const { return fMenuOpen; }

private:
	friend class BMenu;

	void MenuChanged();
	void OpenMenu();
	BRect MenuRect() const;

	std::string fLabel;
	BMenu* fMenu;
	float fDivider;
	bool fEnabled = true;
	bool fMenuOpen = false;
	BMessenger fMenuWindow;
	BRect fMenuFrame; // of the open menu's window, on the screen
};
