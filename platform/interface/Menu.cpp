// SPDX-License-Identifier: GPL-2.0-or-later

#include "Menu.h"

#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"

#include <Message.h>

#include <algorithm>
#include <cstring>

// #pragma mark - BMenuItem

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : fLabel(label != NULL ? label : ""), fShortcut(shortcut), fModifiers(modifiers)
{
	SetMessage(message);
}

BMenuItem::~BMenuItem() {}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	if (fMenu != NULL)
		fMenu->ItemMarked(NULL);
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	fMarked = marked;
	if (fMenu != NULL && marked)
		fMenu->ItemMarked(this);
	else if (fMenu != NULL)
		fMenu->ItemMarked(NULL);
}

void BMenuItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	std::unique_ptr<BMessage> copy = StampedCopy(message, this);
	if (copy == nullptr)
		return B_BAD_VALUE;
	copy->AddInt32("index", fMenu != NULL ? fMenu->IndexOf(this) : -1);
	return BInvoker::Invoke(copy.get());
}

// #pragma mark - BMenu

BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, B_WILL_DRAW), fLayout(layout)
{
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems)
		delete item;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == NULL || item->fMenu != NULL || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	if (item->IsMarked())
		ItemMarked(item);
	return true;
}

bool BMenu::AddSeparatorItem()
{
	fItems.push_back(NULL);
	return true;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	if (item == NULL || found == fItems.end())
		return false;
	fItems.erase(found);
	item->fMenu = NULL;
	ItemMarked(NULL);
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != NULL)
		RemoveItem(item);
	return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[index] : NULL;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return item != NULL && found != fItems.end() ? (int32)(found - fItems.begin()) : -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	for (BMenuItem* item : fItems) {
		if (item != NULL && label != NULL && strcmp(item->Label(), label) == 0)
			return item;
	}
	return NULL;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item != NULL && item->Message() != NULL && item->Command() == command)
			return item;
	}
	return NULL;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item != NULL && item->IsMarked())
			return item;
	}
	return NULL;
}

int32 BMenu::FindMarkedIndex() const
{
	return IndexOf(FindMarked());
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		if (item != NULL && item->SetTarget(target) != B_OK)
			result = B_BAD_VALUE;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems) {
		if (item != NULL)
			item->SetTarget(messenger);
	}
	return B_OK;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	ItemMarked(NULL);
}

void BMenu::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	ItemMarked(NULL);
}

void BMenu::ItemMarked(BMenuItem* item)
{
	if (item != NULL && fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != NULL && other != item && other->fMarked)
				other->fMarked = false;
		}
	}
	if (fField != NULL)
		fField->MenuChanged();
}

// #pragma mark - BPopUpMenu

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() {}
