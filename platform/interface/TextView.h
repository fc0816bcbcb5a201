// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A view of text that wraps to the width of its text rect, in one font and colour or, once
// stylable, in runs of fonts and colours. This kit uses it read-only: to show text, as in
// alerts; editing and selection are not offered.

#include <Font.h>
#include <View.h>

#include <string>
#include <vector>

struct text_run
{
	int32 offset; // where the run starts, in bytes
	BFont font;
	rgb_color color;
};

struct text_run_array
{
	int32 count;
	text_run runs[1]; // count of them
};

class BTextView : public BView
{
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	          const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	virtual void Draw(BRect updateRect) override;
	// The text rect keeps its right margin, and the text wraps anew.
	virtual void FrameResized(float newWidth, float newHeight) override;
	// The current width, and the height the wrapped text needs with the text rect's margins.
	virtual void GetPreferredSize(float* width, float* height) override;

	// Runs, when given, style the new text (their offsets count from its start).
	void SetText(const char* text, const text_run_array* runs = NULL);
	void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
	const char* Text() const { return fText.c_str(); }
	int32 TextLength() const { return (int32)fText.size(); }

	void SetStylable(bool stylable) { fStylable = stylable; }
	void MakeStyleable(bool stylable = true) { SetStylable(stylable); }
	bool IsStylable() const { return fStylable; }
	void MakeEditable(bool editable = true) { fEditable = editable; }
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true) { fSelectable = selectable; }
	bool IsSelectable() const { return fSelectable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }
	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }

	// Sets the font (the properties mode names) and colour of all the text.
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
	                     const rgb_color* color = NULL);
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = NULL) const;
	// Styles the text from startOffset to endOffset with the runs, whose offsets count from
	// startOffset. Text that is not stylable takes the first run for all of it.
	void SetRunArray(int32 startOffset, int32 endOffset, const text_run_array* runs);
	// The runs of a part of the text; free it with FreeRunArray.
	text_run_array* RunArray(int32 startOffset, int32 endOffset, int32* length = NULL) const;

	int32 CountLines() const { return (int32)fLines.size(); }
	int32 LineAt(int32 offset) const;
	// Ascent, descent and leading of the line's tallest run.
	float LineHeight(int32 line = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;
	float LineWidth(int32 line = 0) const;

	static text_run_array* AllocRunArray(int32 entryCount, int32* outSize = NULL);
	static text_run_array* CopyRunArray(const text_run_array* source, int32 countDelta = 0);
	static void FreeRunArray(text_run_array* array);

private:
	struct Style
	{
		BFont font;
		rgb_color color;
	};
	struct Line
	{
		int32 start;
		int32 end; // past the last byte shown; a newline ending the line is not shown
		float ascent;
		float descent;
		float leading;
		float width;
	};

	void Init(BRect textRect, const BFont* font, const rgb_color* color);
	void Layout();
	float SpanWidth(int32 start, int32 end) const;
	void AddLine(int32 start, int32 end);
	int32 StyleIndex(const BFont& font, rgb_color color);

	std::string fText;
	std::vector<Style> fStyles;
	std::vector<int32> fStyleOf; // a style index for each byte of the text
	Style fDefaultStyle;         // for text added without runs
	std::vector<Line> fLines;
	BRect fTextRect;
	float fRightMargin;
	bool fStylable = false;
	bool fEditable = true;
	bool fSelectable = true;
	bool fWordWrap = true;
	alignment fAlignment = B_ALIGN_LEFT;
};
