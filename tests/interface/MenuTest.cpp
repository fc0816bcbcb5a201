// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const uint32 kSizeSelected = 'mSSE';

class MenuTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fCollector = new CMessageCollector;
		fWindow = new BWindow(BRect(200, 150, 459, 269), "Menus", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fMessenger = BMessenger(fWindow);
		fMenu = new BPopUpMenu("<Pick one>", true, true, B_ITEMS_IN_COLUMN);
		const char* labels[] = {"20x2", "40x2", "20x4", "40x4"};
		for (int8 i = 0; i < 4; i++) {
			BMessage* message = new BMessage(kSizeSelected);
			message->AddInt8("width", i);
			fMenu->AddItem(new BMenuItem(labels[i], message));
		}
		fMenu->SetTargetForItems(fCollector);
		fField = new BMenuField(BRect(10, 10, 200, 30), "SizeSel", "Size", fMenu);
		fField->SetDivider(40);
		fWindow->AddChild(fField);
		fWindow->Show();
	}
	void TearDown() override
	{
		quit_looper(fWindow);
		EXPECT_TRUE(wait_for_window_to_close(fMessenger));
		quit_looper(fCollector);
	}
	std::string FieldLabel()
	{
		CWindowLock lock(fMessenger);
		return fField->MenuLabel();
	}
	BMessenger OpenByClick()
	{
		post_click(fMessenger, BPoint(100, 20));
		return wait_for_window("<Pick one>");
	}
	// The middle of item index in the menu window.
	BPoint ItemPoint(int32 index)
	{
		font_height height;
		be_plain_font->GetHeight(&height);
		float itemHeight = std::ceil(height.ascent + height.descent) + 6;
		return BPoint(30, 1 + itemHeight * index + itemHeight / 2);
	}

	CMessageCollector* fCollector;
	BWindow* fWindow;
	BMessenger fMessenger;
	BPopUpMenu* fMenu;
	BMenuField* fField;
};

} // namespace

TEST_F(MenuTest, PickingAnItemMarksItInvokesItAndTheFieldShowsIt)
{
	EXPECT_EQ(FieldLabel(), "<Pick one>");
	ASSERT_TRUE(sync_window(fMessenger));
	window_image before;
	ASSERT_TRUE(get_window_image(fMessenger, &before));

	BMessenger menu = OpenByClick();
	ASSERT_TRUE(menu.IsValid());
	window_record record;
	for (const window_record& candidate : list_windows()) {
		if (candidate.window == menu)
			record = candidate;
	}
	// The menu opens right under the field's menu part, on the screen.
	EXPECT_EQ(record.frame.LeftTop(), BPoint(200 + 10 + 40, 150 + 30 + 1));
	EXPECT_GE(record.frame.Width(), 150);

	ASSERT_EQ(post_mouse_moved(menu, ItemPoint(1)), B_OK);
	ASSERT_EQ(post_click(menu, ItemPoint(1)), B_OK);
	ASSERT_TRUE(wait_for_window_to_close(menu));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kSizeSelected) == 1; }));
	int8 width = -1;
	EXPECT_EQ(fCollector->Received().front().FindInt8("width", &width), B_OK);
	EXPECT_EQ(width, 1);
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(FieldLabel(), "40x2");
	{
		CWindowLock lock(fMessenger);
		EXPECT_EQ(fMenu->FindMarked(), fMenu->ItemAt(1));
		EXPECT_FALSE(fField->IsMenuOpen());
	}
	window_image after;
	ASSERT_TRUE(get_window_image(fMessenger, &after));
	EXPECT_NE(before.pixels, after.pixels); // the field shows the new label

	// Radio mode: picking another item moves the mark.
	menu = OpenByClick();
	ASSERT_TRUE(menu.IsValid());
	post_click(menu, ItemPoint(3));
	ASSERT_TRUE(wait_for_window_to_close(menu));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(FieldLabel(), "40x4");
	CWindowLock lock(fMessenger);
	EXPECT_FALSE(fMenu->ItemAt(1)->IsMarked());
	EXPECT_TRUE(fMenu->ItemAt(3)->IsMarked());
}

TEST_F(MenuTest, EscapeOrAClickOutsideClosesTheMenuWithoutAChoice)
{
	BMessenger menu = OpenByClick();
	ASSERT_TRUE(menu.IsValid());
	post_key(menu, B_ESCAPE);
	ASSERT_TRUE(wait_for_window_to_close(menu));

	menu = OpenByClick();
	ASSERT_TRUE(menu.IsValid());
	post_mouse_down(menu, BPoint(-30, -5));
	ASSERT_TRUE(wait_for_window_to_close(menu));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(fCollector->Count(kSizeSelected), 0u);
	EXPECT_EQ(FieldLabel(), "<Pick one>");
	CWindowLock lock(fMessenger);
	EXPECT_FALSE(fField->IsMenuOpen());
}

TEST_F(MenuTest, KeyboardOpensTheMenuMovesThroughItAndPicks)
{
	{
		CWindowLock lock(fMessenger);
		fMenu->ItemAt(0)->SetMarked(true);
		fField->MakeFocus();
	}
	EXPECT_EQ(FieldLabel(), "20x2");
	post_key(fMessenger, B_SPACE);
	BMessenger menu = wait_for_window("<Pick one>");
	ASSERT_TRUE(menu.IsValid());
	post_key(menu, B_DOWN_ARROW);
	post_key(menu, B_DOWN_ARROW);
	post_key(menu, B_ENTER);
	ASSERT_TRUE(wait_for_window_to_close(menu));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kSizeSelected) == 1; }));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(FieldLabel(), "20x4");
}

TEST(MenuModelTest, RadioModeKeepsOneMarkAndFindsItems)
{
	BPopUpMenu menu("Port");
	EXPECT_TRUE(menu.IsRadioMode());
	EXPECT_TRUE(menu.IsLabelFromMarked());
	BMenuItem* first = new BMenuItem("serial1", new BMessage('mSDS'));
	BMenuItem* second = new BMenuItem("serial2", NULL);
	menu.AddItem(first);
	menu.AddItem(second);
	EXPECT_EQ(menu.CountItems(), 2);
	EXPECT_EQ(menu.FindMarked(), nullptr);
	second->SetMarked(true);
	first->SetMarked(true);
	EXPECT_EQ(menu.FindMarked(), first);
	EXPECT_FALSE(second->IsMarked());
	EXPECT_EQ(menu.FindItem("serial2"), second);
	EXPECT_EQ(menu.FindItem('mSDS'), first);
	EXPECT_EQ(menu.IndexOf(second), 1);
	EXPECT_EQ(first->Menu(), &menu);

	BMenu plain("Plain");
	BMenuItem* a = new BMenuItem("a", NULL);
	BMenuItem* b = new BMenuItem("b", NULL);
	plain.AddItem(a);
	plain.AddItem(b);
	a->SetMarked(true);
	b->SetMarked(true);
	EXPECT_TRUE(a->IsMarked()); // no radio mode: marks are independent
}

TEST_F(MenuTest, PressOnTheFieldAndReleaseOnAnItemPicksIt)
{
	post_mouse_down(fMessenger, BPoint(100, 20));
	BMessenger menu = wait_for_window("<Pick one>");
	ASSERT_TRUE(menu.IsValid());
	// The release comes to the field's window, which took the press, at the item's place.
	BRect menuFrame;
	for (const window_record& record : list_windows()) {
		if (record.window == menu)
			menuFrame = record.frame;
	}
	BPoint item = menuFrame.LeftTop() + ItemPoint(2) - BPoint(200, 150);
	post_mouse_up(fMessenger, item);
	ASSERT_TRUE(wait_for_window_to_close(menu));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kSizeSelected) == 1; }));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(FieldLabel(), "20x4");
}
