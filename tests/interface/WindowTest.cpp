// SPDX-License-Identifier: GPL-2.0-or-later

#include <tests/harness/WindowTestSupport.h>

#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// A view that fills its update rect and records the order in which views draw.
class CRecordingView : public BView
{
public:
	CRecordingView(BRect frame, const char* name, rgb_color fill, std::vector<std::string>* log,
	               uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW)
	    : BView(frame, name, resizingMode, flags), fFill(fill), fLog(log)
	{
	}

	void Draw(BRect update) override
	{
		fLog->push_back(Name());
		fLastUpdate = update;
		if (fFill.alpha != 0) {
			SetHighColor(fFill);
			// Deliberately larger than the view: drawing must stay clipped to it.
			FillRect(Bounds().InsetByCopy(-20, -20));
		}
	}
	void FrameResized(float width, float height) override
	{
		fResized.push_back(BPoint(width, height));
	}

	rgb_color fFill;
	std::vector<std::string>* fLog;
	BRect fLastUpdate;
	std::vector<BPoint> fResized;
};

class WindowTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 100, 299, 199), "Test window", B_TITLED_WINDOW_LOOK,
		                      B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
		fMessenger = BMessenger(fWindow);
	}
	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		EXPECT_TRUE(wait_for_window_to_close(fMessenger));
	}
	window_image Image()
	{
		EXPECT_TRUE(sync_window(fMessenger));
		window_image image;
		EXPECT_TRUE(get_window_image(fMessenger, &image));
		return image;
	}

	BWindow* fWindow;
	BMessenger fMessenger;
	std::vector<std::string> fLog;
};

} // namespace

TEST(ResizingModeTest, ModesPackOneNibblePerEdge)
{
	EXPECT_EQ(B_FOLLOW_ALL_SIDES, 0x1234u);
	EXPECT_EQ(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, 0x1214u);
	EXPECT_EQ(B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0x3434u);
	EXPECT_EQ(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, 0x3232u);
	EXPECT_EQ(B_NOT_RESIZABLE | B_NOT_ZOOMABLE, 0x42u);
	EXPECT_EQ(B_WILL_DRAW | B_NAVIGABLE, 0x22000000u);
}

TEST_F(WindowTest, ChildrenFollowTheirResizingModesWhenTheParentResizes)
{
	struct Case
	{
		uint32 mode;
		BRect after; // of a child at (10, 10)-(29, 19) when its 100 x 50 parent grows by 40 x 20
	} cases[] = {
	    {B_FOLLOW_LEFT | B_FOLLOW_TOP, {10, 10, 29, 19}},
	    {B_FOLLOW_NONE, {10, 10, 29, 19}},
	    {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, {50, 30, 69, 39}},
	    {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, {10, 10, 69, 19}},
	    {B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, {10, 30, 29, 39}},
	    {B_FOLLOW_ALL_SIDES, {10, 10, 69, 39}},
	    {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, {30, 20, 49, 29}},
	    {B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT, {50, 10, 69, 39}},
	};
	ASSERT_TRUE(fWindow->Lock());
	BView* parent = new BView(BRect(0, 0, 100, 50), "parent", B_FOLLOW_NONE, 0);
	fWindow->AddChild(parent);
	std::vector<CRecordingView*> children;
	for (const Case& c : cases) {
		children.push_back(new CRecordingView(BRect(10, 10, 29, 19), "child", kRed, &fLog, c.mode,
		                                      B_FRAME_EVENTS));
		parent->AddChild(children.back());
	}
	// A view added to the window itself has no parent view; its children have it.
	EXPECT_EQ(parent->Parent(), nullptr);
	EXPECT_EQ(children[0]->Parent(), parent);
	EXPECT_EQ(children[0]->Window(), fWindow);
	EXPECT_EQ(fWindow->ChildAt(0), parent);
	parent->ResizeBy(40, 20);
	for (size_t i = 0; i < children.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(children[i]->Frame(), cases[i].after);
		bool resized = cases[i].after.Width() != 19 || cases[i].after.Height() != 9;
		EXPECT_EQ(children[i]->fResized.size(), resized ? 1u : 0u);
	}
	EXPECT_EQ(children[5]->fResized.back(), BPoint(59, 29));
	fWindow->Unlock();
}

TEST_F(WindowTest, WindowResizeResizesTheViewsThatFollowIt)
{
	ASSERT_TRUE(fWindow->Lock());
	BView* all = new BView(BRect(0, 0, 199, 99), "all", B_FOLLOW_ALL_SIDES, 0);
	BView* corner =
	    new BView(BRect(150, 80, 189, 89), "corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, 0);
	fWindow->AddChild(all);
	fWindow->AddChild(corner);
	fWindow->ResizeTo(299, 149);
	EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 299, 149));
	EXPECT_EQ(fWindow->Frame(), BRect(100, 100, 399, 249));
	EXPECT_EQ(all->Frame(), BRect(0, 0, 299, 149));
	EXPECT_EQ(corner->Frame(), BRect(250, 130, 289, 139));
	EXPECT_EQ(corner->Bounds(), BRect(0, 0, 39, 9));
	EXPECT_EQ(corner->ConvertToScreen(BPoint(1, 2)), BPoint(351, 232));
	EXPECT_EQ(fWindow->FindView(BPoint(260, 135)), corner);
	EXPECT_EQ(fWindow->FindView("corner"), corner);
	fWindow->Unlock();
	fWindow->Show();
	window_image image = Image();
	EXPECT_EQ(image.width, 300);
	EXPECT_EQ(image.height, 150);
}

TEST_F(WindowTest, UpdateErasesToViewColourAndDrawsParentsFirstClippedToEachView)
{
	ASSERT_TRUE(fWindow->Lock());
	CRecordingView* parent = new CRecordingView(BRect(10, 10, 109, 59), "parent", kBlue, &fLog);
	CRecordingView* child = new CRecordingView(BRect(10, 10, 29, 19), "child", kRed, &fLog);
	// Draws nothing: only its view colour shows.
	CRecordingView* erased =
	    new CRecordingView(BRect(40, 10, 59, 19), "erased", {0, 0, 0, 0}, &fLog);
	erased->SetViewColor(kWhite);
	// Draws nothing and is transparent: its parent's blue stays.
	CRecordingView* transparent =
	    new CRecordingView(BRect(70, 10, 89, 19), "transparent", {0, 0, 0, 0}, &fLog);
	transparent->SetViewColor(B_TRANSPARENT_COLOR);
	fWindow->AddChild(parent);
	parent->AddChild(child);
	parent->AddChild(erased);
	parent->AddChild(transparent);
	fWindow->Unlock();
	fWindow->Show();

	window_image image = Image();
	ASSERT_GE(fLog.size(), 4u);
	EXPECT_EQ(fLog[0], "parent");
	EXPECT_EQ(fLog[1], "child");
	EXPECT_TRUE(pixel_is(image, 5, 5, ui_color(B_PANEL_BACKGROUND_COLOR)));
	EXPECT_TRUE(pixel_is(image, 10, 10, kBlue));
	EXPECT_TRUE(pixel_is(image, 109, 59, kBlue));
	EXPECT_TRUE(pixel_is(image, 110, 60, ui_color(B_PANEL_BACKGROUND_COLOR)));
	EXPECT_TRUE(pixel_is(image, 20, 20, kRed));
	EXPECT_TRUE(pixel_is(image, 39, 29, kRed));
	EXPECT_TRUE(pixel_is(image, 40, 30, kBlue)); // the child's oversized fill was clipped
	EXPECT_TRUE(pixel_is(image, 55, 25, kWhite));
	EXPECT_TRUE(pixel_is(image, 85, 25, kBlue));
}

TEST_F(WindowTest, InvalidatingAPartRedrawsOnlyWhatIntersectsIt)
{
	ASSERT_TRUE(fWindow->Lock());
	CRecordingView* left = new CRecordingView(BRect(0, 0, 49, 49), "left", kRed, &fLog);
	CRecordingView* right = new CRecordingView(BRect(100, 0, 149, 49), "right", kBlue, &fLog);
	fWindow->AddChild(left);
	fWindow->AddChild(right);
	fWindow->Unlock();
	fWindow->Show();
	ASSERT_TRUE(sync_window(fMessenger));

	ASSERT_TRUE(fWindow->Lock());
	fLog.clear();
	right->Invalidate(BRect(5, 5, 9, 9));
	fWindow->Unlock();
	ASSERT_TRUE(sync_window(fMessenger));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(fLog, std::vector<std::string>{"right"});
	EXPECT_EQ(right->fLastUpdate, BRect(5, 5, 9, 9));
	fWindow->Unlock();
}

TEST_F(WindowTest, TitleFindsTheWindowAndQuitRemovesIt)
{
	EXPECT_EQ(find_window("Test window"), fMessenger);
	EXPECT_FALSE(find_window("No such window").IsValid());
	bool listed = false;
	for (const window_record& record : list_windows())
		listed = listed || record.window == fMessenger;
	EXPECT_TRUE(listed);
	fWindow->Show();
	EXPECT_TRUE(fMessenger.SendMessage(B_QUIT_REQUESTED) == B_OK);
	EXPECT_TRUE(wait_for_window_to_close(fMessenger));
	EXPECT_FALSE(find_window("Test window").IsValid());
	fWindow = new BWindow(BRect(0, 0, 10, 10), "Other", B_TITLED_WINDOW, 0);
	fMessenger = BMessenger(fWindow);
}

TEST(ScreenTest, OffScreenTheMainScreenIs1024By768)
{
	BScreen screen(B_MAIN_SCREEN_ID);
	EXPECT_TRUE(screen.IsValid());
	EXPECT_EQ(screen.Frame(), BRect(0, 0, 1023, 767));
}

namespace {

// Remembers whether each Draw ran because of a focus change; like a button that only asks for
// a full redraw then, it draws nothing in that call.
class CFocusView : public BView
{
public:
	explicit CFocusView(BRect frame)
	    : BView(frame, "focus", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}
	void Draw(BRect update) override
	{
		fCalls.push_back(IsFocusChanging());
		if (IsFocusChanging()) {
			Invalidate();
			return;
		}
		fLastUpdate = update;
		SetHighColor(IsFocus() ? rgb_color{0, 0, 229, 255} : rgb_color{0, 0, 0, 255});
		FillRect(Bounds());
	}
	std::vector<bool> fCalls;
	BRect fLastUpdate;
};

// The window test with a focus view shown and drawn once; returns with the window locked and
// the view's record of draws empty.
class FocusWindowTest : public WindowTest
{
protected:
	CFocusView* ShowFocusView()
	{
		if (!fWindow->Lock())
			return nullptr;
		CFocusView* view = new CFocusView(BRect(10, 10, 49, 29));
		fWindow->AddChild(view);
		fWindow->Unlock();
		fWindow->Show();
		if (!sync_window(fMessenger) || !fWindow->Lock())
			return nullptr;
		view->fCalls.clear();
		return view;
	}
};

} // namespace

TEST_F(FocusWindowTest, FocusChangeDrawsAtOnceWithIsFocusChangingAndInvalidatingGivesAFullRedraw)
{
	CFocusView* view = ShowFocusView();
	ASSERT_NE(view, nullptr);
	EXPECT_FALSE(view->IsFocusChanging());
	view->MakeFocus(true);
	EXPECT_TRUE(view->IsFocus());
	EXPECT_EQ(view->fCalls, std::vector<bool>{true}); // drawn in MakeFocus itself
	EXPECT_FALSE(view->IsFocusChanging());
	fWindow->Unlock();
	window_image image = Image();
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(view->fCalls, (std::vector<bool>{true, false}));
	EXPECT_EQ(view->fLastUpdate, view->Bounds());
	fWindow->Unlock();
	EXPECT_TRUE(pixel_is(image, 20, 20, {0, 0, 229, 255}));
}

TEST_F(FocusWindowTest, DrawingOutsideAnUpdateIsShownToo)
{
	CFocusView* view = ShowFocusView();
	ASSERT_NE(view, nullptr);
	view->SetHighColor(255, 0, 0);
	view->FillRect(BRect(0, 0, 5, 5)); // no Invalidate: the window must still show it
	fWindow->Unlock();
	window_image image = Image();
	EXPECT_TRUE(pixel_is(image, 10, 10, {255, 0, 0, 255}));
	EXPECT_TRUE(pixel_is(image, 15, 15, {255, 0, 0, 255}));
	EXPECT_TRUE(pixel_is(image, 16, 16, {0, 0, 0, 255}));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_TRUE(view->fCalls.empty()); // shown without drawing the view again
	fWindow->Unlock();
}
