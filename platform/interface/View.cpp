// SPDX-License-Identifier: GPL-2.0-or-later

#include "View.h"

#include "Window.h"
#include "private/FontCache.h"
#include "private/ViewDrawing.h"
#include "private/WindowState.h"

#include <Message.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using glowbar_interface::pixel_rect;

namespace {

// How far an edge moves when the parent grows by delta, for one nibble of a resizing mode.
float edge_shift(uint32 rule, float delta)
{
	switch (rule) {
	case 3: // follows the parent's bottom
	case 4: // follows the parent's right
		return delta;
	case 5: // stays centred
		return delta / 2;
	default: // follows the parent's top or left
		return 0;
	}
}

} // namespace

// #pragma mark - CViewDrawing

CViewDrawing::CViewDrawing(const BView* view) : fView(view)
{
	BWindow* window = view->Window();
	if (window == NULL || window->fState == NULL)
		return;
	glowbar_interface::CWindowState* state = window->fState.get();
	BRect visible = view->VisibleRectInWindow();
	if (!visible.IsValid())
		return;
	fContext = state->Context();
	fTouched = visible;
	cairo_save(fContext);
	cairo_new_path(fContext);
	cairo_rectangle_int_t clip = pixel_rect(visible);
	cairo_rectangle(fContext, clip.x, clip.y, clip.width, clip.height);
	cairo_clip(fContext);
	if (state->fInUpdate && state->fClip != NULL) {
		for (int i = 0; i < cairo_region_num_rectangles(state->fClip); i++) {
			cairo_rectangle_int_t part;
			cairo_region_get_rectangle(state->fClip, i, &part);
			cairo_rectangle(fContext, part.x, part.y, part.width, part.height);
		}
		cairo_clip(fContext);
	}
	BPoint origin = view->ConvertToWindow(B_ORIGIN);
	cairo_translate(fContext, origin.x + 0.5, origin.y + 0.5);
	cairo_set_antialias(fContext, CAIRO_ANTIALIAS_DEFAULT);
}

CViewDrawing::~CViewDrawing()
{
	if (fContext == NULL)
		return;
	cairo_restore(fContext);
	BWindow* window = fView->Window();
	window->fState->AddChanged(fTouched);
	if (!window->fState->fInUpdate)
		window->RequestUpdate();
}

void CViewDrawing::SetColor(rgb_color color)
{
	double alpha = fView->DrawingMode() == B_OP_ALPHA ? color.alpha / 255.0 : 1.0;
	cairo_set_source_rgba(fContext, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
	                      alpha);
}

void CViewDrawing::SetSource(const pattern& p)
{
	bool allHigh = true;
	bool allLow = true;
	for (uint8 row : p.data) {
		allHigh = allHigh && row == 0xff;
		allLow = allLow && row == 0x00;
	}
	if (allHigh || allLow) {
		SetColor(allHigh ? fView->HighColor() : fView->LowColor());
		return;
	}
	auto argb = [](rgb_color c) -> uint32 {
		return 0xff000000u | (uint32)c.red << 16 | (uint32)c.green << 8 | c.blue;
	};
	const glowbar_interface::cairo_surface_ptr tile(
	    cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
	cairo_surface_flush(tile.get());
	uint8* data = cairo_image_surface_get_data(tile.get());
	int stride = cairo_image_surface_get_stride(tile.get());
	for (int y = 0; y < 8; y++) {
		uint32* row = (uint32*)(data + y * stride);
		for (int x = 0; x < 8; x++)
			row[x] =
			    (p.data[y] & (0x80 >> x)) != 0 ? argb(fView->HighColor()) : argb(fView->LowColor());
	}
	cairo_surface_mark_dirty(tile.get());
	const glowbar_interface::cairo_pattern_ptr source(cairo_pattern_create_for_surface(tile.get()));
	cairo_pattern_set_extend(source.get(), CAIRO_EXTEND_REPEAT);
	cairo_pattern_set_filter(source.get(), CAIRO_FILTER_NEAREST);
	// The tile stays aligned to the window's pixels wherever the view lies.
	BPoint origin = fView->ConvertToWindow(B_ORIGIN);
	cairo_matrix_t matrix;
	cairo_matrix_init_translate(&matrix, origin.x + 0.5, origin.y + 0.5);
	cairo_pattern_set_matrix(source.get(), &matrix);
	cairo_set_source(fContext, source.get());
}

void CViewDrawing::Stroke()
{
	cairo_set_line_width(fContext, std::max(fView->PenSize(), 1.0f));
	cairo_stroke(fContext);
}

// #pragma mark - BView

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags),
      fFont(be_plain_font)
{
}

BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		DetachFromWindow();
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		fChildren.pop_back();
		child->fParent = NULL;
		delete child;
	}
}

void BView::AttachedToWindow() {}

void BView::AllAttached() {}

void BView::DetachedFromWindow() {}

void BView::AllDetached() {}

void BView::Draw(BRect) {}

void BView::FrameMoved(BPoint) {}

void BView::FrameResized(float, float) {}

void BView::KeyDown(const char*, int32) {}

void BView::KeyUp(const char*, int32) {}

void BView::MouseDown(BPoint) {}

void BView::MouseUp(BPoint) {}

void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::WindowActivated(bool) {}

void BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

// #pragma mark - tree

void BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child->fParent != NULL || child == this)
		return;
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->AttachTo(fWindow);
		child->Invalidate();
	}
}

void BView::AttachTo(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	SetNextHandler(fParent != NULL ? (BHandler*)fParent : (BHandler*)window);
	AttachedToWindow();
	// Children added by AttachedToWindow are attached already.
	std::vector<BView*> children = fChildren;
	for (BView* child : children) {
		if (child->fWindow == NULL)
			child->AttachTo(window);
	}
	AllAttached();
}

void BView::DetachFromWindow()
{
	DetachedFromWindow();
	std::vector<BView*> children = fChildren;
	for (BView* child : children)
		child->DetachFromWindow();
	AllDetached();
	fWindow->ViewDetached(this);
	fWindow->RemoveHandler(this);
	fWindow = NULL;
}

bool BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (child->fWindow != NULL) {
		child->Invalidate();
		child->DetachFromWindow();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	return fParent != NULL && fParent->RemoveChild(this);
}

BView* BView::Parent() const
{
	return fParent != NULL && !fParent->fIsTopView ? fParent : NULL;
}

BView* BView::ChildAt(int32 index) const
{
	return index >= 0 && index < CountChildren() ? fChildren[index] : NULL;
}

BView* BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto self = std::find(fParent->fChildren.begin(), fParent->fChildren.end(), this);
	return self + 1 < fParent->fChildren.end() ? *(self + 1) : NULL;
}

BView* BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	auto self = std::find(fParent->fChildren.begin(), fParent->fChildren.end(), this);
	return self > fParent->fChildren.begin() ? *(self - 1) : NULL;
}

BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BView::MoveTo(BPoint where)
{
	if (where == fFrame.LeftTop())
		return;
	Invalidate();
	fFrame.OffsetTo(where);
	Invalidate();
	if (fWindow != NULL && (fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(where);
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.LeftTop() + BPoint(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

void BView::ResizeBy(float dx, float dy)
{
	if (dx == 0 && dy == 0)
		return;
	Invalidate();
	ResizeFrame(fFrame.Width() + dx, fFrame.Height() + dy);
	Invalidate();
}

void BView::ResizeFrame(float width, float height)
{
	float dx = width - fFrame.Width();
	float dy = height - fFrame.Height();
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	std::vector<BView*> children = fChildren;
	for (BView* child : children)
		child->ApplyParentResize(dx, dy);
	if (fWindow != NULL && (fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(width, height);
}

void BView::ApplyParentResize(float dx, float dy)
{
	BRect frame = fFrame;
	frame.top += edge_shift((fResizingMode >> 12) & 0xf, dy);
	frame.left += edge_shift((fResizingMode >> 8) & 0xf, dx);
	frame.bottom += edge_shift((fResizingMode >> 4) & 0xf, dy);
	frame.right += edge_shift(fResizingMode & 0xf, dx);
	bool moved = frame.LeftTop() != fFrame.LeftTop();
	fFrame.OffsetTo(frame.LeftTop());
	if (frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height())
		ResizeFrame(frame.Width(), frame.Height());
	if (moved && fWindow != NULL && (fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(fFrame.LeftTop());
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width = fFrame.Width();
	float height = fFrame.Height();
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	return point + fFrame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop();
}

BRect BView::ConvertToParent(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

BPoint BView::ConvertToWindow(BPoint point) const
{
	for (const BView* view = this; view != NULL; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}

BPoint BView::ConvertFromWindow(BPoint point) const
{
	return point - ConvertToWindow(B_ORIGIN);
}

BRect BView::ConvertToWindow(BRect rect) const
{
	BPoint origin = ConvertToWindow(B_ORIGIN);
	return rect.OffsetByCopy(origin.x, origin.y);
}

BRect BView::ConvertFromWindow(BRect rect) const
{
	BPoint origin = ConvertToWindow(B_ORIGIN);
	return rect.OffsetByCopy(-origin.x, -origin.y);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	return fWindow != NULL ? fWindow->ConvertToScreen(point) : point;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	if (fWindow != NULL)
		point = fWindow->ConvertFromScreen(point);
	return ConvertFromWindow(point);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	BPoint leftTop = ConvertToScreen(rect.LeftTop());
	return rect.OffsetToCopy(leftTop);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	BPoint leftTop = ConvertFromScreen(rect.LeftTop());
	return rect.OffsetToCopy(leftTop);
}

BRect BView::VisibleRectInWindow() const
{
	BRect visible = ConvertToWindow(Bounds());
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHideLevel > 0)
			return BRect();
		if (view->fParent != NULL)
			visible = visible & view->fParent->ConvertToWindow(view->fParent->Bounds());
	}
	return visible;
}

void BView::Show()
{
	if (--fHideLevel == 0)
		Invalidate();
}

void BView::Hide()
{
	if (fHideLevel++ == 0 && fWindow != NULL) {
		fWindow->InvalidateInWindow(ConvertToWindow(Bounds()));
		BView* focus = fWindow->CurrentFocus();
		for (BView* view = focus; view != NULL; view = view->fParent) {
			if (view == this) {
				fWindow->SetFocus(NULL);
				break;
			}
		}
	}
}

bool BView::IsHidden() const
{
	return IsHidden(NULL) || (fWindow != NULL && fWindow->IsHidden());
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	for (const BView* view = this; view != NULL && view != lookingFrom; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return false;
}

// #pragma mark - focus

void BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	if (focus)
		fWindow->SetFocus(this);
	else if (fWindow->CurrentFocus() == this)
		fWindow->SetFocus(NULL);
}

bool BView::IsFocus() const
{
	return fWindow != NULL && fWindow->CurrentFocus() == this;
}

bool BView::IsFocusChanging() const
{
	return fWindow != NULL && fWindow->fState->fFocusChanging == this;
}

// #pragma mark - drawing state

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font != NULL)
		fFont.CopyFrom(*font, mask);
}

void BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fFont;
}

void BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fFont.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}

// #pragma mark - drawing

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	CViewDrawing drawing(this);
	fPenLocation = end;
	if (!drawing)
		return;
	cairo_t* cr = drawing.Context();
	drawing.SetSource(p);
	// Lines cover both end pixels, as a pixel-wide line from start to end would.
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
	cairo_move_to(cr, start.x, start.y);
	cairo_line_to(cr, end.x, end.y);
	if (start == end)
		cairo_close_path(cr);
	drawing.Stroke();
}

void BView::StrokeLine(BPoint end, pattern p)
{
	StrokeLine(fPenLocation, end, p);
}

void BView::StrokeRect(BRect rect, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing || !rect.IsValid())
		return;
	cairo_t* cr = drawing.Context();
	drawing.SetSource(p);
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
	drawing.Stroke();
}

void BView::FillRect(BRect rect, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing || !rect.IsValid())
		return;
	cairo_t* cr = drawing.Context();
	drawing.SetSource(p);
	cairo_rectangle(cr, rect.left - 0.5, rect.top - 0.5, rect.Width() + 1, rect.Height() + 1);
	cairo_fill(cr);
}

namespace {

void round_rect_path(cairo_t* cr, BRect r, float xRadius, float yRadius)
{
	xRadius = std::clamp(xRadius, 0.0f, r.Width() / 2);
	yRadius = std::clamp(yRadius, 0.0f, r.Height() / 2);
	if (xRadius <= 0 || yRadius <= 0) {
		cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
		return;
	}
	struct Corner
	{
		float x, y, from;
	} corners[] = {
	    {r.right - xRadius, r.top + yRadius, -M_PI / 2},
	    {r.right - xRadius, r.bottom - yRadius, 0},
	    {r.left + xRadius, r.bottom - yRadius, M_PI / 2},
	    {r.left + xRadius, r.top + yRadius, M_PI},
	};
	cairo_new_sub_path(cr);
	for (const Corner& corner : corners) {
		cairo_save(cr);
		cairo_translate(cr, corner.x, corner.y);
		cairo_scale(cr, xRadius, yRadius);
		cairo_arc(cr, 0, 0, 1, corner.from, corner.from + M_PI / 2);
		cairo_restore(cr);
	}
	cairo_close_path(cr);
}

void ellipse_path(cairo_t* cr, BPoint center, float xRadius, float yRadius)
{
	cairo_new_sub_path(cr);
	cairo_save(cr);
	cairo_translate(cr, center.x, center.y);
	cairo_scale(cr, std::max(xRadius, 0.01f), std::max(yRadius, 0.01f));
	cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(cr);
}

void triangle_path(cairo_t* cr, BPoint a, BPoint b, BPoint c)
{
	cairo_move_to(cr, a.x, a.y);
	cairo_line_to(cr, b.x, b.y);
	cairo_line_to(cr, c.x, c.y);
	cairo_close_path(cr);
}

} // namespace

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing || !rect.IsValid())
		return;
	drawing.SetSource(p);
	round_rect_path(drawing.Context(), rect, xRadius, yRadius);
	drawing.Stroke();
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing || !rect.IsValid())
		return;
	drawing.SetSource(p);
	round_rect_path(drawing.Context(), rect.InsetByCopy(-0.5, -0.5), xRadius, yRadius);
	cairo_fill(drawing.Context());
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	StrokeEllipse(BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
	              rect.Width() / 2, rect.Height() / 2, p);
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing)
		return;
	drawing.SetSource(p);
	ellipse_path(drawing.Context(), center, xRadius, yRadius);
	drawing.Stroke();
}

void BView::FillEllipse(BRect rect, pattern p)
{
	// The filled area reaches the outer edges of the rect's border pixels.
	FillEllipse(BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
	            (rect.Width() + 1) / 2, (rect.Height() + 1) / 2, p);
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing)
		return;
	drawing.SetSource(p);
	ellipse_path(drawing.Context(), center, xRadius, yRadius);
	cairo_fill(drawing.Context());
}

void BView::StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing)
		return;
	drawing.SetSource(p);
	triangle_path(drawing.Context(), a, b, c);
	drawing.Stroke();
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, pattern p)
{
	CViewDrawing drawing(this);
	if (!drawing)
		return;
	cairo_t* cr = drawing.Context();
	drawing.SetSource(p);
	triangle_path(cr, a, b, c);
	cairo_fill_preserve(cr);
	cairo_set_line_width(cr, 1);
	cairo_stroke(cr);
}

void BView::DrawString(const char* string, BPoint where, escapement_delta* delta)
{
	DrawString(string, string != NULL ? (int32)strlen(string) : 0, where, delta);
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, fPenLocation, delta);
}

void BView::DrawString(const char* string, int32 length, BPoint where, escapement_delta* delta)
{
	if (string == NULL || length <= 0)
		return;
	std::string text(string, strnlen(string, length));
	cairo_scaled_font_t* font = glowbar_interface::scaled_font_for(fFont);
	// The glyphs sit on the bottom edge of the baseline's pixel row.
	double x = where.x - 0.5;
	double y = where.y + 0.5;
	cairo_glyph_t* glyphs = NULL;
	int glyphCount = 0;
	if (cairo_scaled_font_text_to_glyphs(font, x, y, text.c_str(), (int)text.size(), &glyphs,
	                                     &glyphCount, NULL, NULL, NULL) != CAIRO_STATUS_SUCCESS)
		return;
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(font, text.c_str(), &extents);
	double advance = extents.x_advance;
	if (delta != NULL && (delta->nonspace != 0 || delta->space != 0)) {
		// Each glyph moves by the extra space of the characters before it.
		double extra = 0;
		int glyph = 0;
		for (size_t i = 0; i < text.size() && glyph < glyphCount; i++) {
			if ((text[i] & 0xc0) == 0x80)
				continue;
			glyphs[glyph++].x += extra;
			extra += text[i] == ' ' ? delta->space : delta->nonspace;
		}
		advance += extra;
	}
	{
		CViewDrawing drawing(this);
		if (drawing) {
			cairo_t* cr = drawing.Context();
			drawing.SetColor(fHighColor);
			cairo_set_scaled_font(cr, font);
			cairo_show_glyphs(cr, glyphs, glyphCount);
		}
	}
	cairo_glyph_free(glyphs);
	fPenLocation = BPoint(where.x + (float)advance, where.y);
}

bool BView::DrawCairo(const std::function<void(cairo_t* context)>& draw)
{
	CViewDrawing drawing(this);
	if (!drawing)
		return false;
	cairo_t* cr = drawing.Context();
	// Back from pixel centres to pixel edges.
	cairo_translate(cr, -0.5, -0.5);
	draw(cr);
	return true;
}

// #pragma mark - updates

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == NULL)
		return;
	BRect visible = VisibleRectInWindow();
	BRect area = ConvertToWindow(rect) & visible;
	if (area.IsValid())
		fWindow->InvalidateInWindow(area);
}

void BView::Flush() const
{
	if (fWindow != NULL)
		fWindow->Flush();
}

void BView::Sync() const
{
	Flush();
}
