// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A list of menu items. A pop-up menu sits in a menu field, which shows it in a window of its
// own when the user clicks the field. The menu owns its items.

#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuField;
class BMenuItem;

enum menu_layout
{
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

class BMenu : public BView
{
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BMenu();

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item); // gives the item back to the caller
	BMenuItem* RemoveItem(int32 index);
	BMenuItem* ItemAt(int32 index) const;
	int32 CountItems() const { return (int32)fItems.size(); }
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	// Sets the target of every item now in the menu.
	status_t SetTargetForItems(BHandler* target);
	status_t SetTargetForItems(BMessenger messenger);

	virtual void SetRadioMode(bool on) { fRadioMode = on; }
	bool IsRadioMode() const { return fRadioMode; }
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	menu_layout Layout() const { return fLayout; }

private:
	friend class BMenuItem;
	friend class BMenuField;

	void ItemMarked(BMenuItem* item);

	std::vector<BMenuItem*> fItems; // owned; NULL entries are separators
	menu_layout fLayout;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fEnabled = true;
	BMenuField* fField = NULL; // the field that shows the menu
};
