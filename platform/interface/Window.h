// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A window: a looper with its own thread that owns a tree of views and an image they draw
// into. The thread starts with the first Show(). Input arrives as messages (B_MOUSE_DOWN,
// B_MOUSE_UP, B_MOUSE_MOVED with "where" in window coordinates and "buttons"; B_KEY_DOWN
// with "bytes", "byte", "key" and "modifiers"); the window hands mouse messages to the view
// under the pointer and key-downs to the focus view, after the common filters have run.
// Tab moves the focus among B_NAVIGABLE views; Enter invokes the default button.

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Rect.h>
#include <View.h>

#include <memory>
#include <string>

class BButton;
typedef struct _cairo_region cairo_region_t;

namespace glowbar_interface {
class CWindowState;
}

enum window_look
{
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
};

enum window_feel
{
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 4,
	B_FLOATING_APP_WINDOW_FEEL = 5,
	B_FLOATING_ALL_WINDOW_FEEL = 6
};

enum window_type
{
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
};

enum
{
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_AVOID_FRONT = 0x00000080,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_OUTLINE_RESIZE = 0x00001000,
	B_AVOID_FOCUS = 0x00002000,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

// The largest width or height a window takes: the maximum of SetSizeLimits that sets none.
constexpr float B_MAX_WINDOW_SIZE = 32767;

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

class BWindow : public BLooper
{
public:
	// frame: the content area in screen coordinates, edges inclusive.
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	// Deletes the views. A window that runs ends with Quit() instead.
	virtual ~BWindow();

	// Hides the window, then ends its thread and deletes it (the window must be locked).
	virtual void Quit() override;
	virtual bool QuitRequested() override;
	virtual void DispatchMessage(BMessage* message, BHandler* handler) override;
	virtual void MessageReceived(BMessage* message) override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);

	// Shown and hidden nest: a window shows when Show() was called once more than Hide().
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;

	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const; // the deepest visible view there
	BView* CurrentFocus() const { return fFocus; }

	// Enter invokes the default button. Setting one makes it draw its default frame.
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const { return fDefaultButton; }

	BRect Bounds() const;
	BRect Frame() const { return fFrame; }
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	// Sizes (pixels - 1) the user cannot resize the window past; ResizeTo keeps them too.
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void CenterOnScreen();

	const char* Title() const { return fTitle.c_str(); }
	void SetTitle(const char* title);
	window_look Look() const { return fLook; }
	window_feel Feel() const { return fFeel; }
	uint32 Flags() const { return fFlags; }
	uint32 Workspaces() const { return fWorkspaces; }
	status_t SetLook(window_look look);
	status_t SetFeel(window_feel feel);
	status_t SetFlags(uint32 flags);

	bool IsActive() const { return fActive; }
	void Activate(bool active = true);

	BPoint ConvertToScreen(BPoint point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Draws what is invalid now instead of at the next update.
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	// Shows what was drawn outside an update.
	void Flush() const;
	void Sync() const;

private:
	friend class BView;
	friend class CViewDrawing;
	friend class glowbar_interface::CWindowState;

	void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	          uint32 workspace);
	void InvalidateInWindow(BRect rect);
	void RequestUpdate();
	void Update();
	void DrawTree(BView* view, cairo_region_t* clip);
	void DrawViewNow(BView* view, bool focusChanging);
	void ViewDetached(BView* view);
	void SetFocus(BView* view);
	void NavigateFocus(bool backwards);
	void HandleMouse(BMessage* message);
	void HandleKeyDown(BMessage* message, BHandler* target);
	void ResizeContent(float width, float height);
	// requested: the program's own move or resize, which the display applies; otherwise the
	// window system's, which it already shows.
	void ChangeFrame(BRect frame, bool requested);
	BRect LimitedFrame(BRect frame) const;

	BRect fFrame;
	float fMinWidth = 0;
	float fMaxWidth;
	float fMinHeight = 0;
	float fMaxHeight;
	std::string fTitle;
	window_look fLook;
	window_feel fFeel;
	uint32 fFlags;
	uint32 fWorkspaces;
	int32 fShowLevel = 0; // > 0 shows the window
	bool fRunning = false;
	bool fActive = false;
	BView* fTopView = NULL;
	BView* fFocus = NULL;
	BView* fMouseView = NULL; // the view that took the last mouse-down, until the mouse-up
	BView* fHoverView = NULL; // the view the pointer was last over
	BButton* fDefaultButton = NULL;
	std::unique_ptr<glowbar_interface::CWindowState> fState; // image, regions, display link
};
