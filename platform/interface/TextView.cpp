// SPDX-License-Identifier: GPL-2.0-or-later

#include "TextView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool same_style(const BFont& a, rgb_color ca, const BFont& b, rgb_color cb)
{
	return a == b && ca.red == cb.red && ca.green == cb.green && ca.blue == cb.blue &&
	       ca.alpha == cb.alpha;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
	Init(textRect, NULL, NULL);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
                     const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
	Init(textRect, initialFont, initialColor);
}

void BTextView::Init(BRect textRect, const BFont* font, const rgb_color* color)
{
	fTextRect = textRect;
	fRightMargin = Bounds().right - textRect.right;
	GetFont(&fDefaultStyle.font);
	if (font != NULL)
		fDefaultStyle.font = *font;
	fDefaultStyle.color = color != NULL ? *color : ui_color(B_DOCUMENT_TEXT_COLOR);
	fStyles.push_back(fDefaultStyle);
	Layout();
}

BTextView::~BTextView() {}

// #pragma mark - text and styles

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? (int32)strlen(text) : 0, runs);
}

void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	fText.assign(text != NULL ? text : "", text != NULL ? strnlen(text, std::max(length, 0)) : 0);
	fStyles.assign(1, fDefaultStyle);
	fStyleOf.assign(fText.size(), 0);
	if (runs != NULL)
		SetRunArray(0, TextLength(), runs);
	else
		Layout();
}

int32 BTextView::StyleIndex(const BFont& font, rgb_color color)
{
	for (size_t i = 0; i < fStyles.size(); i++) {
		if (same_style(fStyles[i].font, fStyles[i].color, font, color))
			return (int32)i;
	}
	fStyles.push_back({font, color});
	return (int32)fStyles.size() - 1;
}

void BTextView::SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs)
{
	if (runs == NULL || runs->count <= 0)
		return;
	if (!fStylable) {
		fDefaultStyle = {runs->runs[0].font, runs->runs[0].color};
		fStyles.assign(1, fDefaultStyle);
		fStyleOf.assign(fText.size(), 0);
		Layout();
		return;
	}
	startOffset = std::clamp(startOffset, (int32)0, TextLength());
	endOffset = std::clamp(endOffset, startOffset, TextLength());
	for (int32 i = 0; i < runs->count; i++) {
		int32 from = startOffset + std::max(runs->runs[i].offset, (int32)0);
		int32 to = i + 1 < runs->count ? startOffset + runs->runs[i + 1].offset : endOffset;
		from = std::min(from, endOffset);
		to = std::clamp(to, from, endOffset);
		int32 style = StyleIndex(runs->runs[i].font, runs->runs[i].color);
		std::fill(fStyleOf.begin() + from, fStyleOf.begin() + to, style);
	}
	Layout();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	for (Style& style : fStyles) {
		if (font != NULL)
			style.font.CopyFrom(*font, mode);
		if (color != NULL)
			style.color = *color;
	}
	if (font != NULL)
		fDefaultStyle.font.CopyFrom(*font, mode);
	if (color != NULL)
		fDefaultStyle.color = *color;
	Layout();
}

void BTextView::GetFontAndColor(int32 offset, BFont* font, rgb_color* color) const
{
	const Style& style =
	    offset >= 0 && offset < TextLength() ? fStyles[fStyleOf[offset]] : fDefaultStyle;
	if (font != NULL)
		*font = style.font;
	if (color != NULL)
		*color = style.color;
}

text_run_array* BTextView::RunArray(int32 startOffset, int32 endOffset, int32* length) const
{
	startOffset = std::clamp(startOffset, (int32)0, TextLength());
	endOffset = std::clamp(endOffset, startOffset, TextLength());
	std::vector<int32> starts;
	for (int32 i = startOffset; i < endOffset; i++) {
		if (i == startOffset || fStyleOf[i] != fStyleOf[i - 1])
			starts.push_back(i);
	}
	if (starts.empty())
		starts.push_back(startOffset);
	text_run_array* array = AllocRunArray((int32)starts.size(), length);
	for (size_t i = 0; i < starts.size(); i++) {
		const Style& style =
		    starts[i] < TextLength() ? fStyles[fStyleOf[starts[i]]] : fDefaultStyle;
		array->runs[i].offset = starts[i] - startOffset;
		array->runs[i].font = style.font;
		array->runs[i].color = style.color;
	}
	return array;
}

text_run_array* BTextView::AllocRunArray(int32 entryCount, int32* outSize)
{
	entryCount = std::max(entryCount, (int32)1);
	size_t size = offsetof(text_run_array, runs) + sizeof(text_run) * entryCount;
	void* memory = malloc(size);
	if (memory == NULL)
		return NULL;
	text_run_array* array = static_cast<text_run_array*>(memory);
	array->count = entryCount;
	for (int32 i = 0; i < entryCount; i++)
		new (&array->runs[i]) text_run{0, BFont(), ui_color(B_DOCUMENT_TEXT_COLOR)};
	if (outSize != NULL)
		*outSize = (int32)size;
	return array;
}

text_run_array* BTextView::CopyRunArray(const text_run_array* source, int32 countDelta)
{
	if (source == NULL)
		return NULL;
	int32 count = std::max(source->count + countDelta, (int32)1);
	text_run_array* copy = AllocRunArray(count);
	if (copy == NULL)
		return NULL;
	for (int32 i = 0; i < std::min(count, source->count); i++)
		copy->runs[i] = source->runs[i];
	return copy;
}

void BTextView::FreeRunArray(text_run_array* array)
{
	// The runs' fonts are plain values: nothing to destroy beyond the block.
	free(array);
}

// #pragma mark - layout

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	Layout();
}

void BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	fRightMargin = Bounds().right - rect.right;
	Layout();
}

void BTextView::FrameResized(float newWidth, float)
{
	fTextRect.right = newWidth - fRightMargin;
	Layout();
}

float BTextView::SpanWidth(int32 start, int32 end) const
{
	float width = 0;
	int32 spanStart = start;
	for (int32 i = start; i <= end; i++) {
		if (i == end || fStyleOf[i] != fStyleOf[spanStart]) {
			if (i > spanStart) {
				width += fStyles[fStyleOf[spanStart]].font.StringWidth(fText.c_str() + spanStart,
				                                                       i - spanStart);
			}
			spanStart = i;
		}
	}
	return width;
}

void BTextView::AddLine(int32 start, int32 end)
{
	Line line = {start, end, 0, 0, 0, 0};
	// An empty line takes the height of the style at its place.
	int32 first = std::min(start, TextLength() - 1);
	int32 last = std::max(end, first + 1);
	for (int32 i = std::max(first, (int32)0); i < last && i < TextLength(); i++) {
		font_height height;
		fStyles[fStyleOf[i]].font.GetHeight(&height);
		line.ascent = std::max(line.ascent, height.ascent);
		line.descent = std::max(line.descent, height.descent);
		line.leading = std::max(line.leading, height.leading);
	}
	if (fText.empty()) {
		font_height height;
		fDefaultStyle.font.GetHeight(&height);
		line.ascent = height.ascent;
		line.descent = height.descent;
		line.leading = height.leading;
	}
	line.width = SpanWidth(start, end);
	fLines.push_back(line);
}

void BTextView::Layout()
{
	fLines.clear();
	float wrapWidth = fTextRect.Width();
	int32 length = TextLength();
	int32 lineStart = 0;
	while (true) {
		int32 paragraphEnd = lineStart;
		while (paragraphEnd < length && fText[paragraphEnd] != '\n')
			paragraphEnd++;
		// Greedy wrapping at spaces; a word wider than the line gets a line of its own.
		int32 start = lineStart;
		while (fWordWrap && start < paragraphEnd) {
			int32 lineEnd = start;
			int32 cursor = start;
			while (cursor < paragraphEnd) {
				int32 wordEnd = cursor;
				while (wordEnd < paragraphEnd && fText[wordEnd] != ' ')
					wordEnd++;
				if (lineEnd > start && SpanWidth(start, wordEnd) > wrapWidth)
					break;
				while (wordEnd < paragraphEnd && fText[wordEnd] == ' ')
					wordEnd++;
				lineEnd = cursor = wordEnd;
			}
			if (lineEnd >= paragraphEnd)
				break;
			AddLine(start, lineEnd);
			start = lineEnd;
		}
		AddLine(start, paragraphEnd);
		if (paragraphEnd >= length)
			break;
		lineStart = paragraphEnd + 1;
	}
	Invalidate();
}

int32 BTextView::LineAt(int32 offset) const
{
	for (size_t i = 0; i < fLines.size(); i++) {
		if (offset <= fLines[i].end)
			return (int32)i;
	}
	return CountLines() - 1;
}

float BTextView::LineHeight(int32 line) const
{
	if (line < 0 || line >= CountLines())
		return 0;
	return std::ceil(fLines[line].ascent + fLines[line].descent + fLines[line].leading);
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	float height = 0;
	for (int32 line = std::max(startLine, (int32)0); line <= endLine && line < CountLines(); line++)
		height += LineHeight(line);
	return height;
}

float BTextView::LineWidth(int32 line) const
{
	return line >= 0 && line < CountLines() ? fLines[line].width : 0;
}

void BTextView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = Bounds().Width();
	if (height != NULL) {
		float below = std::max(Bounds().bottom - fTextRect.bottom, 0.0f);
		*height = std::ceil(fTextRect.top + TextHeight(0, CountLines() - 1) +
		                    std::min(below, fTextRect.top));
	}
}

// #pragma mark - drawing

void BTextView::Draw(BRect)
{
	BFont viewFont;
	GetFont(&viewFont);
	rgb_color high = HighColor();
	SetLowColor(ViewColor());
	float top = fTextRect.top;
	for (const Line& line : fLines) {
		float baseline = std::floor(top + line.ascent + 0.5f);
		float x = fTextRect.left;
		if (fAlignment == B_ALIGN_RIGHT)
			x = fTextRect.right - line.width;
		else if (fAlignment == B_ALIGN_CENTER)
			x = fTextRect.left + (fTextRect.Width() - line.width) / 2;
		int32 spanStart = line.start;
		for (int32 i = line.start; i <= line.end; i++) {
			if (i < line.end && fStyleOf[i] == fStyleOf[spanStart])
				continue;
			if (i > spanStart) {
				const Style& style = fStyles[fStyleOf[spanStart]];
				SetFont(&style.font);
				SetHighColor(style.color);
				DrawString(fText.c_str() + spanStart, i - spanStart, BPoint(x, baseline));
				x = PenLocation().x;
			}
			spanStart = i;
		}
		top += std::ceil(line.ascent + line.descent + line.leading);
	}
	SetFont(&viewFont);
	SetHighColor(high);
}
