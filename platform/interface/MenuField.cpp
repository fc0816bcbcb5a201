// SPDX-License-Identifier: GPL-2.0-or-later

#include "MenuField.h"

#include "MenuItem.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/InputMessages.h"
#include "private/MenuWindow.h"

#include <AppDefs.h>
#include <Message.h>

#include <cmath>

using namespace glowbar_interface;

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
                       uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fLabel(label != NULL ? label : ""), fMenu(menu)
{
	fDivider = fLabel.empty() ? 0 : std::ceil(StringWidth(fLabel.c_str())) + 8;
	if (fMenu != NULL)
		fMenu->fField = this;
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool,
                       uint32 resizingMode, uint32 flags)
    : BMenuField(frame, name, label, menu, resizingMode, flags)
{
}

BMenuField::~BMenuField()
{
	if (fMenuOpen)
		fMenuWindow.SendMessage(B_QUIT_REQUESTED);
	delete fMenu;
}

void BMenuField::AttachedToWindow()
{
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BMenuItem* BMenuField::MenuItem() const
{
	return fMenu != NULL && fMenu->IsLabelFromMarked() ? fMenu->FindMarked() : NULL;
}

const char* BMenuField::MenuLabel() const
{
	if (BMenuItem* marked = MenuItem())
		return marked->Label();
	return fMenu != NULL ? fMenu->Name() : "";
}

BRect BMenuField::MenuRect() const
{
	BRect bounds = Bounds();
	return BRect(fDivider, bounds.top, bounds.right, bounds.bottom);
}

void BMenuField::Draw(BRect)
{
	CDrawingStateSaver saver(this);
	font_height height;
	GetFontHeight(&height);
	float baseline = std::floor((Bounds().Height() - (height.ascent + height.descent)) / 2 +
	                            height.ascent + 0.5f);
	bool enabled = fEnabled && (fMenu == NULL || fMenu->IsEnabled());
	rgb_color text = enabled
	                     ? ui_color(B_CONTROL_TEXT_COLOR)
	                     : tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT);
	if (!fLabel.empty()) {
		SetHighColor(text);
		SetLowColor(ViewColor());
		DrawString(fLabel.c_str(), BPoint(0, baseline));
	}
	BRect box = MenuRect();
	if (!box.IsValid())
		return;
	draw_button_face(this, box, fMenuOpen, enabled);
	SetHighColor(text);
	SetLowColor(button_face_color(fMenuOpen, enabled));
	DrawString(MenuLabel(), BPoint(box.left + 6, baseline));
	draw_menu_arrow(this, BPoint(box.right - 8, std::floor(box.top + box.Height() / 2) + 2),
	                enabled);
	if (IsFocus() && enabled)
		draw_focus_frame(this, box.InsetByCopy(2, 2));
}

void BMenuField::MouseDown(BPoint where)
{
	if (MenuRect().Contains(where) || Bounds().Contains(where))
		OpenMenu();
}

void BMenuField::MouseUp(BPoint where)
{
	// A press on the field, dragged into the open menu and released there, picks the item
	// under the pointer: the release belongs to the menu window.
	if (!fMenuOpen || Bounds().Contains(where) || Window() == NULL)
		return;
	BPoint screen = ConvertToScreen(where);
	BMessage release = mouse_message(B_MOUSE_UP, screen - fMenuFrame.LeftTop(), screen, 0, 0);
	fMenuWindow.SendMessage(&release, (BHandler*)NULL, 0);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && (bytes[0] == B_SPACE || bytes[0] == B_DOWN_ARROW))
		OpenMenu();
	else
		BView::KeyDown(bytes, numBytes);
}

void BMenuField::OpenMenu()
{
	if (fMenuOpen || fMenu == NULL || !fEnabled || !fMenu->IsEnabled() || Window() == NULL)
		return;
	std::vector<CMenuEntry> entries;
	for (int32 i = 0; i < fMenu->CountItems(); i++) {
		CMenuEntry entry;
		if (BMenuItem* item = fMenu->ItemAt(i)) {
			entry.label = item->Label();
			entry.marked = item->IsMarked();
			entry.enabled = item->IsEnabled();
		} else {
			entry.separator = true;
		}
		entries.push_back(entry);
	}
	BRect box = MenuRect();
	BPoint leftTop = ConvertToScreen(BPoint(box.left, box.bottom + 1));
	CMenuWindow* window =
	    new CMenuWindow(fMenu->Name(), entries, leftTop, box.Width(), BMessenger(this));
	fMenuWindow = BMessenger(window);
	fMenuFrame = window->Frame();
	fMenuOpen = true;
	Invalidate();
	window->Show();
}

void BMenuField::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgMenuPicked: {
		fMenuOpen = false;
		Invalidate();
		int32 index;
		BMenuItem* item = NULL;
		if (message->FindInt32("index", &index) == B_OK && fMenu != NULL)
			item = fMenu->ItemAt(index);
		if (item == NULL || !item->IsEnabled())
			break;
		if (fMenu->IsRadioMode())
			item->SetMarked(true);
		item->Invoke();
		break;
	}
	case kMsgMenuClosed:
		fMenuOpen = false;
		Invalidate();
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	float widest = fMenu != NULL ? StringWidth(fMenu->Name()) : 0;
	for (int32 i = 0; fMenu != NULL && i < fMenu->CountItems(); i++) {
		if (BMenuItem* item = fMenu->ItemAt(i))
			widest = std::max(widest, StringWidth(item->Label()));
	}
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	if (width != NULL)
		*width = std::ceil(fDivider + widest + 26);
	if (height != NULL)
		*height = std::ceil(fontHeight.ascent + fontHeight.descent) + 6;
}

void BMenuField::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	Invalidate();
}

void BMenuField::SetDivider(float divider)
{
	fDivider = divider;
	Invalidate();
}

void BMenuField::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	Invalidate();
}

void BMenuField::MenuChanged()
{
	Invalidate();
}
