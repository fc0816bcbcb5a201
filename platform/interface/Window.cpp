// SPDX-License-Identifier: GPL-2.0-or-later

#include "Window.h"

#include "Button.h"
#include "Control.h"
#include "Screen.h"
#include "private/WindowState.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include <algorithm>
#include <cstring>

using glowbar_interface::CDisplayServer;
using glowbar_interface::CWindowInfo;
using glowbar_interface::CWindowState;
using glowbar_interface::kMsgSync;
using glowbar_interface::kMsgUpdate;
using glowbar_interface::pixel_rect;

namespace {

window_look look_for_type(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_WINDOW_LOOK;
	case B_DOCUMENT_WINDOW:
		return B_DOCUMENT_WINDOW_LOOK;
	case B_BORDERED_WINDOW:
		return B_BORDERED_WINDOW_LOOK;
	case B_FLOATING_WINDOW:
		return B_FLOATING_WINDOW_LOOK;
	default:
		return B_TITLED_WINDOW_LOOK;
	}
}

window_feel feel_for_type(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_APP_WINDOW_FEEL;
	case B_FLOATING_WINDOW:
		return B_FLOATING_APP_WINDOW_FEEL;
	default:
		return B_NORMAL_WINDOW_FEEL;
	}
}

bool same_color(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

BView* deepest_view_at(BView* view, BPoint where)
{
	if (view->IsHidden(NULL) || !view->ConvertToWindow(view->Bounds()).Contains(where))
		return NULL;
	for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
		if (BView* found = deepest_view_at(view->ChildAt(i), where))
			return found;
	}
	return view;
}

void collect_navigable(BView* view, std::vector<BView*>* views)
{
	if (view->IsHidden(NULL))
		return;
	BControl* control = dynamic_cast<BControl*>(view);
	if ((view->Flags() & B_NAVIGABLE) != 0 && (control == NULL || control->IsEnabled()))
		views->push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_navigable(view->ChildAt(i), views);
}

} // namespace

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
	Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
	Init(frame, title, look_for_type(type), feel_for_type(type), flags, workspace);
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                   uint32 workspace)
{
	fFrame = frame;
	fMaxWidth = B_MAX_WINDOW_SIZE;
	fMaxHeight = B_MAX_WINDOW_SIZE;
	fTitle = title != NULL ? title : "";
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fWorkspaces = workspace;
	fState = std::make_unique<CWindowState>(this, frame);
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTopView->fIsTopView = true;
	fTopView->AttachTo(this);

	CWindowInfo info;
	info.title = fTitle;
	info.frame = fFrame;
	info.look = fLook;
	info.flags = fFlags;
	info.window = BMessenger(this);
	info.focus = BMessenger(NULL, this);
	info.sync = fState->fSync;
	fState->fId = CDisplayServer::Default().AddWindow(info);
	RequestUpdate();
}

BWindow::~BWindow()
{
	if (glowbar_interface::window_of_this_thread() == this)
		glowbar_interface::set_window_of_this_thread(NULL);
	CDisplayServer::Default().RemoveWindow(fState->fId);
	delete fTopView;
	fTopView = NULL;
}

void BWindow::Quit()
{
	CDisplayServer::Default().SetVisible(fState->fId, false);
	fState->fSync->Close();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	glowbar_interface::set_window_of_this_thread(this);
	switch (message->what) {
	case kMsgUpdate:
		fState->fUpdatePending = false;
		Update();
		break;
	case kMsgSync: {
		Update();
		int64 ticket = 0;
		message->FindInt64("ticket", &ticket);
		fState->fSync->Handled(ticket);
		break;
	}
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED:
		HandleMouse(message);
		break;
	case B_KEY_DOWN:
		HandleKeyDown(message, handler);
		break;
	case B_KEY_UP: {
		const char* bytes;
		BView* view = dynamic_cast<BView*>(handler);
		if (view == NULL)
			view = fFocus;
		if (view != NULL && message->FindString("bytes", &bytes) == B_OK)
			view->KeyUp(bytes, (int32)strlen(bytes));
		break;
	}
	case B_WINDOW_RESIZED: {
		float width, height;
		if (message->FindFloat("width", &width) == B_OK &&
		    message->FindFloat("height", &height) == B_OK) {
			const BRect shown(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height);
			const BRect limited = LimitedFrame(shown);
			// A size past the limits (a window manager that ignored them) is the one case
			// where the window answers the window system with a size of its own.
			ChangeFrame(limited, limited != shown);
		}
		break;
	}
	case B_WINDOW_MOVED: {
		BPoint where;
		if (message->FindPoint("where", &where) == B_OK)
			ChangeFrame(fFrame.OffsetToCopy(where), false);
		break;
	}
	case B_WINDOW_ACTIVATED: {
		bool active = false;
		if (message->FindBool("active", &active) == B_OK)
			Activate(active);
		break;
	}
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint) {}

void BWindow::FrameResized(float, float) {}

void BWindow::WindowActivated(bool) {}

// #pragma mark - showing

void BWindow::Show()
{
	bool locked = Lock();
	if (++fShowLevel == 1) {
		CDisplayServer::Default().SetVisible(fState->fId, true);
		Activate(true);
	}
	if (!fRunning) {
		fRunning = true;
		if (locked)
			Unlock();
		Run();
		return;
	}
	if (locked)
		Unlock();
}

void BWindow::Hide()
{
	bool locked = Lock();
	if (fShowLevel-- == 1) {
		CDisplayServer::Default().SetVisible(fState->fId, false);
		Activate(false);
	}
	if (locked)
		Unlock();
}

bool BWindow::IsHidden() const
{
	return fShowLevel <= 0;
}

void BWindow::Activate(bool active)
{
	if (active == fActive)
		return;
	fActive = active;
	WindowActivated(active);
	std::vector<BView*> views = {fTopView};
	while (!views.empty()) {
		BView* view = views.back();
		views.pop_back();
		view->WindowActivated(active);
		for (int32 i = 0; i < view->CountChildren(); i++)
			views.push_back(view->ChildAt(i));
	}
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* found = fTopView->ChildAt(i)->FindView(name))
			return found;
	}
	return NULL;
}

BView* BWindow::FindView(BPoint point) const
{
	BView* found = deepest_view_at(fTopView, point);
	return found != fTopView ? found : NULL;
}

void BWindow::ViewDetached(BView* view)
{
	if (fFocus == view) {
		fFocus = NULL;
		SetPreferredHandler(NULL);
	}
	if (fMouseView == view)
		fMouseView = NULL;
	if (fHoverView == view)
		fHoverView = NULL;
	if (fDefaultButton == view)
		fDefaultButton = NULL;
}

void BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* old = fDefaultButton;
	fDefaultButton = button;
	if (old != NULL)
		old->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}

// #pragma mark - focus

void BWindow::SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	BView* old = fFocus;
	fFocus = view;
	SetPreferredHandler(view);
	if (old != NULL)
		DrawViewNow(old, true);
	if (view != NULL)
		DrawViewNow(view, true);
}

void BWindow::NavigateFocus(bool backwards)
{
	std::vector<BView*> views;
	collect_navigable(fTopView, &views);
	if (views.empty())
		return;
	auto current = std::find(views.begin(), views.end(), fFocus);
	size_t count = views.size();
	size_t next;
	if (current == views.end())
		next = backwards ? count - 1 : 0;
	else {
		size_t index = current - views.begin();
		next = backwards ? (index + count - 1) % count : (index + 1) % count;
	}
	views[next]->MakeFocus(true);
}

// #pragma mark - input

void BWindow::HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	BView* over = FindView(where);
	BView* target = fMouseView != NULL ? fMouseView : over;
	if (message->what == B_MOUSE_DOWN) {
		target = over;
		fMouseView = over;
	} else if (message->what == B_MOUSE_UP) {
		fMouseView = NULL;
	}
	if (target == NULL) {
		fHoverView = over;
		return;
	}
	// The view receives its own coordinates, in the message as in the call.
	BPoint local = target->ConvertFromWindow(where);
	message->ReplaceData("where", B_POINT_TYPE, &local, sizeof(local));
	switch (message->what) {
	case B_MOUSE_DOWN:
		fHoverView = over;
		target->MouseDown(local);
		break;
	case B_MOUSE_UP:
		target->MouseUp(local);
		break;
	case B_MOUSE_MOVED: {
		if (fHoverView != NULL && fHoverView != over && fHoverView != target) {
			fHoverView->MouseMoved(fHoverView->ConvertFromWindow(where), B_EXITED_VIEW, NULL);
		}
		bool inside = target == over;
		bool wasInside = fHoverView == target;
		uint32 transit = inside ? (wasInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
		                        : (wasInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
		target->MouseMoved(local, transit, NULL);
		fHoverView = over;
		break;
	}
	}
}

void BWindow::HandleKeyDown(BMessage* message, BHandler* target)
{
	const char* bytes = NULL;
	char single[2] = {0, 0};
	if (message->FindString("bytes", &bytes) != B_OK) {
		int8 byte;
		if (message->FindInt8("byte", &byte) != B_OK)
			return;
		single[0] = (char)byte;
		bytes = single;
	}
	int32 modifiers = 0;
	message->FindInt32("modifiers", &modifiers);
	BView* view = dynamic_cast<BView*>(target);
	if (target == this || target == NULL)
		view = fFocus;
	bool plain = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0;
	if (view == fFocus && plain) {
		if (bytes[0] == B_TAB) {
			NavigateFocus((modifiers & B_SHIFT_KEY) != 0);
			return;
		}
		if (bytes[0] == B_ENTER && fDefaultButton != NULL && fDefaultButton->IsEnabled() &&
		    !fDefaultButton->IsHidden(NULL)) {
			fDefaultButton->Invoke();
			return;
		}
	}
	if (view != NULL && view->Window() == this)
		view->KeyDown(bytes, (int32)strlen(bytes));
	else if (target != NULL && target != this)
		BLooper::DispatchMessage(message, target);
}

// #pragma mark - geometry

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::MoveTo(BPoint where)
{
	ChangeFrame(fFrame.OffsetToCopy(where), true);
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BWindow::ResizeTo(float width, float height)
{
	ChangeFrame(
	    LimitedFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width, fFrame.top + height)),
	    true);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fMinWidth = std::max(minWidth, 0.0f);
	fMaxWidth = std::max(maxWidth, fMinWidth);
	fMinHeight = std::max(minHeight, 0.0f);
	fMaxHeight = std::max(maxHeight, fMinHeight);
	CDisplayServer::Default().SetSizeLimits(fState->fId, fMinWidth, fMaxWidth, fMinHeight,
	                                        fMaxHeight);
	ResizeTo(fFrame.Width(), fFrame.Height());
}

BRect BWindow::LimitedFrame(BRect frame) const
{
	frame.right = frame.left + std::clamp(frame.Width(), fMinWidth, fMaxWidth);
	frame.bottom = frame.top + std::clamp(frame.Height(), fMinHeight, fMaxHeight);
	return frame;
}

void BWindow::ChangeFrame(BRect frame, bool requested)
{
	const bool moved = frame.LeftTop() != fFrame.LeftTop();
	const bool resized = frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height();
	if (!moved && !resized)
		return;
	fFrame = frame;
	if (resized)
		ResizeContent(frame.Width(), frame.Height());
	if (requested)
		CDisplayServer::Default().RequestFrame(fState->fId, fFrame);
	else
		CDisplayServer::Default().NoteFrame(fState->fId, fFrame);
	if (moved)
		FrameMoved(fFrame.LeftTop());
	if (resized)
		FrameResized(fFrame.Width(), fFrame.Height());
}

void BWindow::ResizeContent(float width, float height)
{
	cairo_rectangle_int_t size = pixel_rect(BRect(0, 0, width, height));
	fState->Resize(size.width, size.height);
	fTopView->ResizeFrame(width, height);
	InvalidateInWindow(Bounds());
}

void BWindow::CenterOnScreen()
{
	BRect screen = BScreen(this).Frame();
	MoveTo(screen.left + (screen.Width() - fFrame.Width()) / 2,
	       screen.top + (screen.Height() - fFrame.Height()) / 2);
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title != NULL ? title : "";
	SetName(fTitle.c_str());
	CDisplayServer::Default().SetTitle(fState->fId, fTitle);
}

status_t BWindow::SetLook(window_look look)
{
	fLook = look;
	CDisplayServer::Default().SetLookAndFlags(fState->fId, fLook, fFlags, false);
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fFeel = feel;
	return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	CDisplayServer::Default().SetLookAndFlags(fState->fId, fLook, fFlags, false);
	return B_OK;
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + fFrame.LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// #pragma mark - updates

void BWindow::InvalidateInWindow(BRect rect)
{
	fState->AddDirty(rect);
	RequestUpdate();
}

void BWindow::RequestUpdate()
{
	if (!fState->fUpdatePending.exchange(true) && PostMessage(kMsgUpdate) != B_OK)
		fState->fUpdatePending = false;
}

bool BWindow::NeedsUpdate() const
{
	return fState->HasDirty();
}

void BWindow::UpdateIfNeeded()
{
	Update();
}

void BWindow::Update()
{
	if (fState->HasDirty()) {
		const glowbar_interface::cairo_region_ptr dirty = fState->TakeDirty();
		bool wasInUpdate = fState->fInUpdate;
		fState->fInUpdate = true;
		DrawTree(fTopView, dirty.get());
		fState->fInUpdate = wasInUpdate;
	}
	fState->Publish();
}

void BWindow::DrawTree(BView* view, cairo_region_t* clip)
{
	if (view->fHideLevel > 0)
		return;
	BRect visible = view->VisibleRectInWindow();
	if (!visible.IsValid())
		return;
	cairo_rectangle_int_t box = pixel_rect(visible);
	const glowbar_interface::cairo_region_ptr owned(cairo_region_create_rectangle(&box));
	cairo_region_t* area = owned.get();
	cairo_region_intersect(area, clip);
	if (!cairo_region_is_empty(area)) {
		cairo_rectangle_int_t extents;
		cairo_region_get_extents(area, &extents);
		BRect update = view->ConvertFromWindow(BRect(
		    extents.x, extents.y, extents.x + extents.width - 1, extents.y + extents.height - 1));
		cairo_region_t* outer = fState->fClip;
		fState->fClip = area;
		if (!same_color(view->ViewColor(), B_TRANSPARENT_COLOR)) {
			rgb_color high = view->HighColor();
			view->SetHighColor(view->ViewColor());
			view->FillRect(update);
			view->SetHighColor(high);
		}
		if ((view->Flags() & B_WILL_DRAW) != 0)
			view->Draw(update);
		fState->fClip = outer;
		std::vector<BView*> children = view->fChildren;
		for (BView* child : children)
			DrawTree(child, area);
	}
}

void BWindow::DrawViewNow(BView* view, bool focusChanging)
{
	BRect visible = view->VisibleRectInWindow();
	if (!visible.IsValid())
		return;
	cairo_rectangle_int_t box = pixel_rect(visible);
	const glowbar_interface::cairo_region_ptr clip(cairo_region_create_rectangle(&box));
	BView* outerFocus = fState->fFocusChanging;
	bool wasInUpdate = fState->fInUpdate;
	cairo_region_t* outerClip = fState->fClip;
	fState->fFocusChanging = focusChanging ? view : NULL;
	fState->fInUpdate = true;
	DrawTree(view, clip.get());
	fState->fFocusChanging = outerFocus;
	fState->fInUpdate = wasInUpdate;
	fState->fClip = outerClip;
	RequestUpdate();
}

void BWindow::Flush() const
{
	fState->Publish();
}

void BWindow::Sync() const
{
	Flush();
}
