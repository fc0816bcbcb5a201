// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// One entry of a menu: a label, the message it sends when picked, an optional shortcut and a
// mark. In a menu in radio mode, marking an item unmarks the others.

#include <Invoker.h>
#include <SupportDefs.h>

#include <string>

class BMenu;

class BMenuItem : public BInvoker
{
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = NULL) const;
	BMenu* Menu() const { return fMenu; }
	BMenu* Submenu() const { return NULL; }

	// Adds "when", "source" (this item) and "index" (its place in the menu) to a copy.
	virtual status_t Invoke(BMessage* message = NULL) override;

private:
	friend class BMenu;

	std::string fLabel;
	char fShortcut;
	uint32 fModifiers;
	bool fMarked = false;
	bool fEnabled = true;
	BMenu* fMenu = NULL;
};
