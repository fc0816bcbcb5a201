// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/MenuWindow.h"

#include "private/ControlLook.h"
#include "private/WindowState.h"

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <cmath>

namespace glowbar_interface {

namespace {

const float kSeparatorHeight = 8;
const float kMarkWidth = 20;

float item_height()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return std::ceil(height.ascent + height.descent) + 6;
}

class CMenuView : public BView
{
public:
	CMenuView(BRect frame, const std::vector<CMenuEntry>& entries, const BMessenger& field)
	    : BView(frame, "menu", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fEntries(entries), fField(field)
	{
		SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
		for (size_t i = 0; i < fEntries.size(); i++) {
			if (fEntries[i].marked)
				fHighlight = (int32)i;
		}
	}

	void Draw(BRect) override
	{
		CDrawingStateSaver saver(this);
		font_height height;
		GetFontHeight(&height);
		float top = 1;
		for (size_t i = 0; i < fEntries.size(); i++) {
			const CMenuEntry& entry = fEntries[i];
			if (entry.separator) {
				SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
				StrokeLine(BPoint(2, top + 3), BPoint(Bounds().right - 2, top + 3));
				SetHighColor(tint_color(ViewColor(), B_LIGHTEN_MAX_TINT));
				StrokeLine(BPoint(2, top + 4), BPoint(Bounds().right - 2, top + 4));
				top += kSeparatorHeight;
				continue;
			}
			BRect row(1, top, Bounds().right - 1, top + item_height() - 1);
			if ((int32)i == fHighlight && entry.enabled) {
				SetHighColor(ui_color(B_MENU_SELECTION_BACKGROUND_COLOR));
				FillRect(row);
			}
			if (entry.marked)
				draw_check_mark(this, BRect(4, row.top + 3, 15, row.bottom - 3), entry.enabled);
			SetHighColor(entry.enabled ? ui_color(B_MENU_ITEM_TEXT_COLOR)
			                           : tint_color(ViewColor(), B_DISABLED_LABEL_TINT));
			DrawString(entry.label.c_str(),
			           BPoint(kMarkWidth, std::floor(row.top + 3 + height.ascent + 0.5f)));
			top += item_height();
		}
		SetHighColor(tint_color(ViewColor(), B_DARKEN_4_TINT));
		StrokeRect(Bounds());
	}

	void MouseMoved(BPoint where, uint32, const BMessage*) override
	{
		int32 index = EntryAt(where);
		if (index >= 0 && index != fHighlight) {
			fHighlight = index;
			Invalidate();
		}
	}

	void MouseUp(BPoint where) override
	{
		int32 index = EntryAt(where);
		if (index >= 0 && fEntries[index].enabled)
			Pick(index);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes <= 0)
			return;
		switch (bytes[0]) {
		case B_ESCAPE:
			Close();
			break;
		case B_ENTER:
		case B_SPACE:
			if (fHighlight >= 0 && fEntries[fHighlight].enabled)
				Pick(fHighlight);
			break;
		case B_UP_ARROW:
			MoveHighlight(-1);
			break;
		case B_DOWN_ARROW:
			MoveHighlight(1);
			break;
		}
	}

private:
	int32 EntryAt(BPoint where) const
	{
		if (!Bounds().Contains(where))
			return -1;
		float top = 1;
		for (size_t i = 0; i < fEntries.size(); i++) {
			float height = fEntries[i].separator ? kSeparatorHeight : item_height();
			if (where.y >= top && where.y < top + height)
				return fEntries[i].separator ? -1 : (int32)i;
			top += height;
		}
		return -1;
	}

	void MoveHighlight(int32 step)
	{
		int32 count = (int32)fEntries.size();
		for (int32 i = 1; i <= count; i++) {
			int32 index =
			    ((fHighlight < 0 ? (step > 0 ? -1 : 0) : fHighlight) + step * i + count * 2) %
			    count;
			if (!fEntries[index].separator && fEntries[index].enabled) {
				fHighlight = index;
				Invalidate();
				return;
			}
		}
	}

	void Pick(int32 index)
	{
		BMessage picked(kMsgMenuPicked);
		picked.AddInt32("index", index);
		fField.SendMessage(&picked, (BHandler*)NULL, 0);
		Window()->PostMessage(B_QUIT_REQUESTED);
	}

	void Close() { static_cast<CMenuWindow*>(Window())->Close(); }

	std::vector<CMenuEntry> fEntries;
	BMessenger fField;
	int32 fHighlight = -1;
};

BRect menu_frame(const std::vector<CMenuEntry>& entries, BPoint leftTop, float minWidth)
{
	float width = minWidth;
	float height = 2;
	for (const CMenuEntry& entry : entries) {
		width = std::max(width, std::ceil(be_plain_font->StringWidth(entry.label.c_str())) +
		                            kMarkWidth + 16);
		height += entry.separator ? kSeparatorHeight : item_height();
	}
	return BRect(leftTop.x, leftTop.y, leftTop.x + width, leftTop.y + height - 1);
}

} // namespace

CMenuWindow::CMenuWindow(const char* title, const std::vector<CMenuEntry>& entries, BPoint leftTop,
                         float minWidth, const BMessenger& field)
    : BWindow(menu_frame(entries, leftTop, minWidth), title, B_NO_BORDER_WINDOW_LOOK,
              B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
      fField(field)
{
	CMenuView* view = new CMenuView(Bounds(), entries, field);
	AddChild(view);
	view->MakeFocus();
	CWindowState::MakePopup(this);
}

void CMenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BPoint where;
	if (message->what == B_MOUSE_DOWN && message->FindPoint("where", &where) == B_OK &&
	    !Bounds().Contains(where)) {
		Close();
		return;
	}
	BWindow::DispatchMessage(message, handler);
}

void CMenuWindow::Close()
{
	fField.SendMessage(kMsgMenuClosed);
	PostMessage(B_QUIT_REQUESTED);
}

} // namespace glowbar_interface
