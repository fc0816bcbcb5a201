// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <Button.h>
#include <CheckBox.h>
#include <InterfaceDefs.h>
#include <MessageFilter.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const uint32 kPressed = 'prss';
const uint32 kOther = 'othr';
const uint32 kToggled = 'togl';

// Takes every key-down that reaches it.
class CKeyView : public BView
{
public:
	CKeyView(BRect frame, const char* name)
	    : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
	{
	}
	void KeyDown(const char* bytes, int32) override { fKeys += bytes; }
	std::string fKeys;
};

// Sends every key-down whose first byte is Esc to one handler, as a dialog does.
class CEscapeRedirect : public BMessageFilter
{
public:
	explicit CEscapeRedirect(BHandler* target)
	    : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE, B_KEY_DOWN), fTarget(target)
	{
	}
	filter_result Filter(BMessage* message, BHandler** target) override
	{
		int8 byte;
		if (message->FindInt8("byte", &byte) == B_OK && byte == B_ESCAPE)
			*target = fTarget;
		return B_DISPATCH_MESSAGE;
	}

private:
	BHandler* fTarget;
};

class ControlTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fCollector = new CMessageCollector;
		fWindow = new BWindow(BRect(50, 50, 349, 249), "Controls", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, 0);
		fMessenger = BMessenger(fWindow);
		fButton = new BButton(BRect(10, 10, 89, 33), "button", "Press", new BMessage(kPressed));
		fOther = new BButton(BRect(110, 10, 189, 33), "other", "Other", new BMessage(kOther));
		fCheckBox = new BCheckBox(BRect(10, 60, 150, 78), "check", "Display song title",
		                          new BMessage(kToggled));
		fKeys = new CKeyView(BRect(10, 100, 60, 120), "keys");
		fWindow->AddChild(fButton);
		fWindow->AddChild(fOther);
		fWindow->AddChild(fCheckBox);
		fWindow->AddChild(fKeys);
		fButton->SetTarget(fCollector);
		fOther->SetTarget(fCollector);
		fCheckBox->SetTarget(fCollector);
		fWindow->Show();
	}
	void TearDown() override
	{
		quit_looper(fWindow);
		EXPECT_TRUE(wait_for_window_to_close(fMessenger));
		quit_looper(fCollector);
	}
	BView* Focus()
	{
		CWindowLock lock(fMessenger);
		return lock.Window()->CurrentFocus();
	}

	CMessageCollector* fCollector;
	BWindow* fWindow;
	BMessenger fMessenger;
	BButton* fButton;
	BButton* fOther;
	BCheckBox* fCheckBox;
	CKeyView* fKeys;
};

} // namespace

TEST_F(ControlTest, ButtonInvokesOnceWhenReleasedInsideAndNeverOutside)
{
	ASSERT_EQ(post_mouse_down(fMessenger, BPoint(20, 20)), B_OK);
	ASSERT_TRUE(sync_window(fMessenger));
	{
		CWindowLock lock(fMessenger);
		EXPECT_EQ(fButton->Value(), B_CONTROL_ON); // pressed while held
	}
	window_image held;
	ASSERT_TRUE(get_window_image(fMessenger, &held));
	ASSERT_EQ(post_mouse_up(fMessenger, BPoint(25, 22)), B_OK);
	ASSERT_TRUE(sync_window(fMessenger));
	window_image released;
	ASSERT_TRUE(get_window_image(fMessenger, &released));
	EXPECT_FALSE(same_rgb(held.PixelAt(30, 15), released.PixelAt(30, 15)));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kPressed) == 1; }));

	// Pressed, dragged out and released outside: no message.
	post_mouse_down(fMessenger, BPoint(20, 20));
	post_mouse_moved(fMessenger, BPoint(150, 150), B_PRIMARY_MOUSE_BUTTON);
	ASSERT_TRUE(sync_window(fMessenger));
	{
		CWindowLock lock(fMessenger);
		EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
	}
	post_mouse_up(fMessenger, BPoint(150, 150));
	post_click(fMessenger, BPoint(20, 20));
	ASSERT_TRUE(sync_window(fMessenger));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kPressed) == 2; }));
	EXPECT_EQ(fCollector->Count(kOther), 0u);

	BMessage message = fCollector->Received().front();
	void* source = NULL;
	EXPECT_EQ(message.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fButton);
	EXPECT_TRUE(message.HasInt64("when"));
}

TEST_F(ControlTest, DisabledButtonIgnoresClicks)
{
	{
		CWindowLock lock(fMessenger);
		fButton->SetEnabled(false);
	}
	post_click(fMessenger, BPoint(20, 20));
	post_click(fMessenger, BPoint(120, 20));
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kOther) == 1; }));
	EXPECT_EQ(fCollector->Count(kPressed), 0u);
}

TEST_F(ControlTest, EnterInvokesTheDefaultButtonWhichWearsAFrame)
{
	{
		CWindowLock lock(fMessenger);
		fWindow->SetDefaultButton(fOther);
		EXPECT_TRUE(fOther->IsDefault());
		EXPECT_FALSE(fButton->IsDefault());
		EXPECT_EQ(fWindow->DefaultButton(), fOther);
		// The default frame grows the button by 3 pixels on each side.
		EXPECT_EQ(fOther->Frame(), BRect(107, 7, 192, 36));
		fKeys->MakeFocus();
	}
	post_key(fMessenger, B_ENTER);
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kOther) == 1; }));
	EXPECT_EQ(fCollector->Count(kPressed), 0u);
	{
		CWindowLock lock(fMessenger);
		EXPECT_EQ(fKeys->fKeys, "");
		fButton->MakeDefault(true);
		EXPECT_EQ(fWindow->DefaultButton(), fButton);
		EXPECT_FALSE(fOther->IsDefault());
		EXPECT_EQ(fOther->Frame(), BRect(110, 10, 189, 33));
	}
	ASSERT_TRUE(sync_window(fMessenger));
	window_image image;
	ASSERT_TRUE(get_window_image(fMessenger, &image));
	// The default frame's dark outer line, outside the face.
	rgb_color frame = image.PixelAt(20, 7);
	EXPECT_LT(frame.red, 60);
	EXPECT_TRUE(pixel_is(image, 120, 8, ui_color(B_PANEL_BACKGROUND_COLOR)));
}

TEST_F(ControlTest, TabMovesTheFocusAmongNavigableViewsAndShiftTabBack)
{
	EXPECT_EQ(Focus(), nullptr);
	BView* expected[] = {fButton, fOther, fCheckBox, fKeys, fButton};
	for (BView* view : expected) {
		post_key(fMessenger, B_TAB);
		ASSERT_TRUE(sync_window(fMessenger));
		EXPECT_EQ(Focus(), view) << view->Name();
	}
	post_key(fMessenger, B_TAB, B_SHIFT_KEY);
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(Focus(), fKeys);
	{
		CWindowLock lock(fMessenger);
		fOther->SetEnabled(false);
		fButton->MakeFocus();
		EXPECT_TRUE(fButton->IsFocus());
	}
	post_key(fMessenger, B_TAB);
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(Focus(), fCheckBox); // disabled controls are skipped

	// The focused button answers the space bar.
	post_key(fMessenger, B_TAB, B_SHIFT_KEY);
	post_key(fMessenger, B_SPACE);
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kPressed) == 1; }));
}

TEST_F(ControlTest, KeysGoToTheFocusViewUnlessACommonFilterRedirectsThem)
{
	CKeyView* dialog;
	{
		CWindowLock lock(fMessenger);
		dialog = new CKeyView(BRect(200, 100, 250, 120), "dialog");
		fWindow->AddChild(dialog);
		fWindow->AddCommonFilter(new CEscapeRedirect(dialog));
		fKeys->MakeFocus();
	}
	post_key(fMessenger, "a");
	post_key(fMessenger, B_ESCAPE);
	post_key(fMessenger, "b");
	ASSERT_TRUE(sync_window(fMessenger));
	CWindowLock lock(fMessenger);
	EXPECT_EQ(fKeys->fKeys, "ab");
	EXPECT_EQ(dialog->fKeys, "\x1b");
}

TEST_F(ControlTest, CheckBoxTogglesOnClickAndSpaceAndShowsItsMark)
{
	auto value = [&] {
		CWindowLock lock(fMessenger);
		return fCheckBox->Value();
	};
	auto box_is_marked = [&] {
		window_image image;
		EXPECT_TRUE(get_window_image(fMessenger, &image));
		int dark = 0;
		// Inside the box's border (11, 63)-(23, 75): white unless marked.
		for (int y = 66; y <= 72; y++)
			for (int x = 14; x <= 20; x++)
				dark += image.PixelAt(x, y).red < 100 ? 1 : 0;
		return dark > 5;
	};
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_FALSE(box_is_marked());

	post_click(fMessenger, BPoint(60, 69));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(value(), B_CONTROL_ON);
	EXPECT_TRUE(box_is_marked());

	{
		CWindowLock lock(fMessenger);
		fCheckBox->MakeFocus();
	}
	post_key(fMessenger, B_SPACE);
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(value(), B_CONTROL_OFF);
	EXPECT_FALSE(box_is_marked());
	ASSERT_TRUE(wait_for([&] { return fCollector->Count(kToggled) == 2; }));

	// A click that leaves the check box before the release does not toggle it.
	post_mouse_down(fMessenger, BPoint(60, 69));
	post_mouse_up(fMessenger, BPoint(60, 150));
	ASSERT_TRUE(sync_window(fMessenger));
	EXPECT_EQ(value(), B_CONTROL_OFF);
}

TEST_F(ControlTest, PreferredSizesFollowLabelAndFont)
{
	CWindowLock lock(fMessenger);
	font_height height;
	be_plain_font->GetHeight(&height);
	float width, buttonHeight;
	fButton->GetPreferredSize(&width, &buttonHeight);
	EXPECT_FLOAT_EQ(width, std::ceil(be_plain_font->StringWidth("Press")) + 20);
	EXPECT_FLOAT_EQ(buttonHeight, std::ceil(height.ascent + height.descent) + 10);
	float checkWidth, checkHeight;
	fCheckBox->GetPreferredSize(&checkWidth, &checkHeight);
	EXPECT_GT(checkWidth, be_plain_font->StringWidth("Display song title") + 12);
	EXPECT_FLOAT_EQ(checkHeight, std::ceil(height.ascent + height.descent) + 4);
	fCheckBox->ResizeToPreferred();
	EXPECT_FLOAT_EQ(fCheckBox->Bounds().Height(), checkHeight);
}
