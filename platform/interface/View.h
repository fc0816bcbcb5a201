// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A view: a rectangle of a window that draws itself and takes the user's input. Views form a
// tree under the window; each has a frame in its parent's coordinates, and its own
// coordinates start at (0, 0) in its left-top corner. Drawing calls work while the view is in
// a window, in the window's thread or with the window locked; elsewhere they do nothing.

#include <AppDefs.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Rect.h>

#include <functional>
#include <vector>

class BWindow;
typedef struct _cairo cairo_t;

// Resizing modes: how each edge follows the parent when the parent changes size. Four
// nibbles, from the top: the top edge, the left edge, the bottom edge, the right edge; each
// follows the parent's top (1), left (2), bottom (3), right (4) or centre (5).
enum
{
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x0202,
	B_FOLLOW_RIGHT = 0x0404,
	B_FOLLOW_LEFT_RIGHT = 0x0204,
	B_FOLLOW_H_CENTER = 0x0505,
	B_FOLLOW_TOP = 0x1010,
	B_FOLLOW_BOTTOM = 0x3030,
	B_FOLLOW_TOP_BOTTOM = 0x1030,
	B_FOLLOW_V_CENTER = 0x5050,
	B_FOLLOW_ALL_SIDES = 0x1234,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags.
enum
{
	B_FULL_UPDATE_ON_RESIZE = 0x80000000,
	B_WILL_DRAW = 0x20000000,
	B_PULSE_NEEDED = 0x10000000,
	B_NAVIGABLE_JUMP = 0x08000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE = 0x02000000,
	B_SUBPIXEL_PRECISE = 0x01000000,
};

// The transit argument of MouseMoved.
enum
{
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

class BView : public BHandler
{
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Leaves its parent, then deletes its children.
	virtual ~BView();

	// Hooks
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void WindowActivated(bool active);
	virtual void MessageReceived(BMessage* message) override;

	// The tree
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const { return (int32)fChildren.size(); }
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* FindView(const char* name) const; // this view or one below it
	// NULL for a view added to the window itself, as for one in no window.
	BView* Parent() const;
	BWindow* Window() const { return fWindow; }

	// Geometry
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	uint32 ResizingMode() const { return fResizingMode; }
	virtual void SetResizingMode(uint32 mode) { fResizingMode = mode; }
	uint32 Flags() const { return fFlags; }
	virtual void SetFlags(uint32 flags);

	BPoint ConvertToParent(BPoint point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BRect ConvertToParent(BRect rect) const;
	BRect ConvertFromParent(BRect rect) const;
	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;
	BRect ConvertFromWindow(BRect rect) const;
	BPoint ConvertToScreen(BPoint point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const; // hidden itself, through a parent, or in a hidden window
	// Hidden itself or through a parent below lookingFrom, whatever the window shows.
	bool IsHidden(const BView* lookingFrom) const;

	// Focus
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;
	// True while Draw runs because the focus moved to or from this view.
	bool IsFocusChanging() const;

	// Drawing state
	virtual void SetViewColor(rgb_color color) { fViewColor = color; }
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor({r, g, b, a}); }
	rgb_color ViewColor() const { return fViewColor; }
	virtual void SetHighColor(rgb_color color) { fHighColor = color; }
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetHighColor({r, g, b, a}); }
	rgb_color HighColor() const { return fHighColor; }
	virtual void SetLowColor(rgb_color color) { fLowColor = color; }
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetLowColor({r, g, b, a}); }
	rgb_color LowColor() const { return fLowColor; }
	// 0 draws the thinnest line the device shows: one pixel, as 1 does.
	virtual void SetPenSize(float size) { fPenSize = size < 0 ? 0 : size; }
	float PenSize() const { return fPenSize; }
	virtual void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void MovePenTo(BPoint where) { fPenLocation = where; }
	void MovePenTo(float x, float y) { fPenLocation = BPoint(x, y); }
	void MovePenBy(float dx, float dy) { fPenLocation += BPoint(dx, dy); }
	BPoint PenLocation() const { return fPenLocation; }
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Drawing
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint end, pattern p = B_SOLID_HIGH); // from the pen location
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	// Draws at the baseline point; the pen moves to the end of the string.
	void DrawString(const char* string, BPoint where, escapement_delta* delta = NULL);
	void DrawString(const char* string, escapement_delta* delta = NULL);
	void DrawString(const char* string, int32 length, BPoint where, escapement_delta* delta = NULL);
	// For drawing code written for Cairo: calls draw with the window's context set up for this
	// view, clipped as the calls above are. Unlike them it counts in pixel edges: (0, 0) is the
	// left-top corner of the view's first pixel, so a view of Bounds() w by h covers (0, 0) to
	// (w + 1, h + 1). The context's state is restored afterwards. False, without calling draw,
	// where the calls above draw nothing.
	bool DrawCairo(const std::function<void(cairo_t* context)>& draw);

	// Asks for Draw: the whole bounds, or a part of them, in the window's next update.
	void Invalidate();
	void Invalidate(BRect rect);
	// The window shows what was drawn outside an update at its next update.
	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;
	friend class CViewDrawing;

	void AttachTo(BWindow* window);
	void DetachFromWindow();
	void ApplyParentResize(float dx, float dy);
	void ResizeFrame(float width, float height);
	BRect VisibleRectInWindow() const;

	BRect fFrame; // in the parent's coordinates
	BView* fParent = NULL;
	BWindow* fWindow = NULL;
	std::vector<BView*> fChildren; // owned
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHideLevel = 0;
	bool fIsTopView = false; // the window's own root, which no one else sees
	rgb_color fViewColor = {255, 255, 255, 255};
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	float fPenSize = 1;
	BPoint fPenLocation;
	drawing_mode fDrawingMode = B_OP_COPY;
	BFont fFont;
};
