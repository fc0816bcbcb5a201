// SPDX-License-Identifier: GPL-2.0-or-later

#include <addon/dialog/DialogBase.h>

#include <addon/dialog/Color.h>
#include <addon/dialog/FlickerFreeButton.h>
#include <addon/dialog/HelpButton.h>
#include <tests/harness/TestBrowser.h>
#include <tests/harness/WindowHarness.h>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <CheckBox.h>
#include <Message.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace {

// What the base called, kept outside the view: the view dies with its window.
struct dialog_record
{
	std::atomic<int> okCalls = 0;
	std::atomic<int> cancelCalls = 0;
	std::atomic<bool> okResult = true;
};

class CTestDialog : public CDialogBase
{
public:
	CTestDialog(BRect frame, bool withHelp, dialog_record* record = NULL,
	            const char* okLabel = NULL, const char* cancelLabel = NULL)
	    : CDialogBase(frame, "TestDialog", B_FOLLOW_ALL_SIDES, B_WILL_DRAW, okLabel, cancelLabel,
	                  withHelp),
	      fRecord(record)
	{
	}

	bool Ok() override
	{
		fRecord->okCalls++;
		return fRecord->okResult;
	}
	void Cancel() override { fRecord->cancelCalls++; }

private:
	dialog_record* fRecord;
};

// A focusable view that keeps the first byte of every key that reaches it.
class CKeyRecorder : public BView
{
public:
	CKeyRecorder()
	    : BView(BRect(10, 10, 60, 30), "KeyRecorder", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
	{
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		fKeys.push_back(bytes[0]);
		BView::KeyDown(bytes, numBytes);
	}
	std::vector<char> fKeys; // read only once the window has handled the keys
};

BButton* button(BView* dialog, const char* name)
{
	return dynamic_cast<BButton*>(dialog->FindView(name));
}

float preferred_width(const char* label)
{
	BButton probe(BRect(0, 0, 5, 5), "probe", label, NULL, B_FOLLOW_NONE, B_WILL_DRAW);
	float width, height;
	probe.GetPreferredSize(&width, &height);
	return width;
}

float preferred_height(const char* label)
{
	BButton probe(BRect(0, 0, 5, 5), "probe", label, NULL, B_FOLLOW_NONE, B_WILL_DRAW);
	float width, height;
	probe.GetPreferredSize(&width, &height);
	return height;
}

} // namespace

TEST(DialogBaseTest, ButtonsShareTheLargerOfTheirPreferredAndTheCommonMinimumSize)
{
	struct Case
	{
		const char* okLabel;
		const char* cancelLabel;
		const char* expectedOk;
		const char* expectedCancel;
	};
	const Case cases[] = {
	    {NULL, NULL, "OK", "Cancel"},
	    {"Apply these settings now", NULL, "Apply these settings now", "Cancel"},
	    {"Go", "Throw every change away", "Go", "Throw every change away"},
	};
	for (const Case& c : cases) {
		CTestDialog dialog(BRect(0, 0, 299, 199), false, NULL, c.okLabel, c.cancelLabel);
		BButton* ok = button(&dialog, "OkButton");
		BButton* cancel = button(&dialog, "CancelButton");
		ASSERT_NE(ok, nullptr);
		ASSERT_NE(cancel, nullptr);
		EXPECT_STREQ(ok->Label(), c.expectedOk);
		EXPECT_STREQ(cancel->Label(), c.expectedCancel);

		const float width =
		    std::max({80.0f, preferred_width(c.expectedOk), preferred_width(c.expectedCancel)});
		const float height =
		    std::max({20.0f, preferred_height(c.expectedOk), preferred_height(c.expectedCancel)});
		EXPECT_EQ(ok->Bounds().Width(), width) << c.expectedOk;
		EXPECT_EQ(cancel->Bounds().Width(), width) << c.expectedOk;
		EXPECT_EQ(ok->Bounds().Height(), height);
		EXPECT_EQ(cancel->Bounds().Height(), height);
		EXPECT_EQ(ok->Message()->what, uint32(MSG_DIALOG_OK));
		EXPECT_EQ(cancel->Message()->what, uint32(MSG_DIALOG_CANCEL));
		EXPECT_NE(ok->Flags() & B_NAVIGABLE, 0u);
		EXPECT_EQ(dialog.FindView("HelpButton"), nullptr);
		// The buttons come first among the children, OK before Cancel.
		EXPECT_EQ(dialog.ChildAt(0), ok);
		EXPECT_EQ(dialog.ChildAt(1), cancel);
	}
	EXPECT_NE(CTestDialog(BRect(0, 0, 9, 9), false).Flags() & B_FRAME_EVENTS, 0u);
}

TEST(DialogBaseTest, LayoutPreferredSizeAndClientRectFollowTheButtonRow)
{
	CTestDialog plain(BRect(0, 0, 300, 200), false);
	CTestDialog helped(BRect(0, 0, 300, 200), true);
	const BRect cancel = plain.FindView("CancelButton")->Bounds();
	const float cw = cancel.Width();
	const float ch = cancel.Height();

	plain.FrameResized(300, 200);
	helped.FrameResized(300, 200);
	EXPECT_EQ(plain.FindView("CancelButton")->Frame().LeftTop(),
	          BPoint(300 - 20 - 2 * cw, 190 - ch));
	EXPECT_EQ(plain.FindView("OkButton")->Frame().LeftTop(), BPoint(290 - cw, 190 - ch));
	BView* help = helped.FindView("HelpButton");
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(help->Frame().LeftTop(), BPoint(10, 190 - ch));
	EXPECT_EQ(helped.ChildAt(2), help);

	float width = -1, height = -1;
	plain.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 2 * cw + 30);
	EXPECT_EQ(height, ch + 20);
	const float hw = help->Bounds().Width();
	helped.GetPreferredSize(&width, &height);
	EXPECT_EQ(width, 2 * cw + hw + 40);
	float onlyHeight = -1;
	helped.GetPreferredSize(NULL, &onlyHeight);
	EXPECT_EQ(onlyHeight, ch + 20);

	EXPECT_EQ(plain.ClientRect(), BRect(0, 0, 300, 200 - 20 - ch));
}

TEST(DialogBaseTest, AttachedDialogMakesOkTheDefaultButtonShiftedByItsFrame)
{
	CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), true);
	CWindowHarness window(dialog, "DialogLayout");
	CWindowLock lock(window.Messenger());
	BButton* ok = button(dialog, "OkButton");
	const BRect cancel = dialog->FindView("CancelButton")->Bounds();
	const BPoint shifted(287 - cancel.Width(), 187 - cancel.Height());
	EXPECT_TRUE(ok->IsDefault());
	EXPECT_EQ(lock.Window()->DefaultButton(), ok);
	EXPECT_EQ(dialog->ViewColor(), rgb_color(CColor::BeBackgroundGray));
	EXPECT_EQ(ok->Frame().LeftTop(), shifted);
	EXPECT_EQ(button(dialog, "HelpButton")->Target(), dialog);
	dialog->ResizeTo(320, 210);
	dialog->ResizeTo(300, 200);
	EXPECT_EQ(ok->Frame().LeftTop(), shifted);
	EXPECT_EQ(dialog->FindView("CancelButton")->Frame().LeftTop(),
	          BPoint(280 - 2 * cancel.Width(), 190 - cancel.Height()));
	EXPECT_EQ(dialog->FindView("HelpButton")->Frame().LeftTop(), BPoint(10, 190 - cancel.Height()));
}

TEST(DialogBaseTest, OkClosesTheWindowOnlyWhenAccepted)
{
	for (bool accepted : {false, true}) {
		dialog_record record;
		record.okResult = accepted;
		CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), false, &record);
		CWindowHarness window(dialog, "OkDialog");
		window.Click(dialog->FindView("OkButton"));
		ASSERT_TRUE(wait_for([&] { return record.okCalls == 1; })) << accepted;
		if (accepted) {
			EXPECT_TRUE(window.WaitUntilGone());
		} else {
			// Enter reaches OK through the default button, and still leaves the window open.
			window.PressKey(B_ENTER);
			ASSERT_TRUE(wait_for([&] { return record.okCalls == 2; }));
			ASSERT_TRUE(window.Sync());
			EXPECT_TRUE(window.IsAlive());
		}
		EXPECT_EQ(record.cancelCalls, 0);
	}
}

TEST(DialogBaseTest, EnterAcceptsAndCancelButtonCancels)
{
	dialog_record accepted;
	CWindowHarness first(new CTestDialog(BRect(0, 0, 300, 200), false, &accepted), "Enter");
	first.PressKey(B_ENTER);
	EXPECT_TRUE(first.WaitUntilGone());
	EXPECT_EQ(accepted.okCalls, 1);
	EXPECT_EQ(accepted.cancelCalls, 0);

	dialog_record cancelled;
	CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), false, &cancelled);
	CWindowHarness second(dialog, "Cancel");
	second.Click(dialog->FindView("CancelButton"));
	EXPECT_TRUE(second.WaitUntilGone());
	EXPECT_EQ(cancelled.cancelCalls, 1);
	EXPECT_EQ(cancelled.okCalls, 0);
}

TEST(DialogBaseTest, EscCancelsFromWhicheverViewHasTheFocus)
{
	// Focus on the dialog's own Cancel button, on a checkbox, on a view of the test's.
	for (const char* focus : {"CancelButton", "Box", "KeyRecorder"}) {
		dialog_record record;
		CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), false, &record);
		CKeyRecorder* recorder = new CKeyRecorder();
		dialog->AddChild(recorder);
		dialog->AddChild(new BCheckBox(BRect(10, 40, 100, 60), "Box", "Box", NULL));
		CWindowHarness window(dialog, "Esc");
		{
			CWindowLock lock(window.Messenger());
			dialog->FindView(focus)->MakeFocus(true);
		}
		// Other keys reach the focused view unchanged.
		window.PressKey('x');
		ASSERT_TRUE(window.Sync());
		EXPECT_TRUE(window.IsAlive()) << focus;
		EXPECT_EQ(record.cancelCalls, 0) << focus;
		if (std::string(focus) == "KeyRecorder") {
			CWindowLock lock(window.Messenger());
			EXPECT_EQ(recorder->fKeys, std::vector<char>{'x'});
		}

		window.PressKey(B_ESCAPE);
		EXPECT_TRUE(window.WaitUntilGone()) << focus;
		EXPECT_EQ(record.cancelCalls, 1) << focus;
		EXPECT_EQ(record.okCalls, 0) << focus;
	}
}

TEST(DialogBaseTest, OtherMessagesToTheDialogHaveNoEffect)
{
	dialog_record record;
	CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), true, &record);
	CWindowHarness window(dialog, "Other");
	BMessenger target(dialog, NULL);
	for (uint32 what : {uint32('mOK?'), uint32(B_QUIT_REQUESTED + 1), uint32(MSG_DIALOG_HELP)})
		target.SendMessage(what);
	ASSERT_TRUE(window.Sync());
	EXPECT_TRUE(window.IsAlive());
	EXPECT_EQ(record.okCalls + record.cancelCalls, 0);
}

TEST(DialogBaseTest, HelpButtonIsDisabledUntilAHelpPageIsSet)
{
	CTestBrowser browser;
	browser.Register();
	BApplication application("application/x-vnd.Glowbar-DialogBaseTest");
	CTestDialog* dialog = new CTestDialog(BRect(0, 0, 300, 200), true);
	CWindowHarness window(dialog, "Help");
	BButton* help = button(dialog, "HelpButton");
	ASSERT_NE(help, nullptr);
	{
		CWindowLock lock(window.Messenger());
		EXPECT_FALSE(help->IsEnabled());
		EXPECT_EQ(help->Message()->what, uint32(MSG_DIALOG_HELP));
		dialog->SetHelpID("index.html");
		EXPECT_TRUE(help->IsEnabled());
	}
	// The page below "doc" beside the program reaches the browser.
	window.Click(help);
	EXPECT_EQ(browser.Arguments(),
	          "[" +
	              (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "doc/index.html")
	                  .string() +
	              "]\nend\n");
	EXPECT_TRUE(window.Sync());

	// Without a Help button the page is only kept.
	CTestDialog plain(BRect(0, 0, 300, 200), false);
	plain.SetHelpID("sizes.html");
	plain.SetHelpID("port.html");
	EXPECT_EQ(plain.FindView("HelpButton"), nullptr);
}
