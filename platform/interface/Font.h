// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A font: family, style, size and face, measured and drawn through fontconfig and FreeType.
// Sizes are in pixels: a 12-point font has an em of 12 pixels on the screen and in images.

#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which properties SetFont copies.
enum
{
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF,
};

enum
{
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

// Distances from the baseline in pixels: ascent up, descent down, leading the extra space
// between one line's descent and the next line's ascent.
struct font_height
{
	float ascent;
	float descent;
	float leading;
};

// Extra space added after each character (nonspace) and each space (space) when drawing.
struct escapement_delta
{
	float nonspace;
	float space;
};

class BFont
{
public:
	BFont(); // a copy of be_plain_font
	BFont(const BFont& font) = default;
	BFont(const BFont* font);
	BFont(const char* family, const char* style, float size);
	BFont& operator=(const BFont& font) = default;

	status_t SetFamilyAndStyle(const char* family, const char* style);
	// The family with the style that has that face (bold, italic, regular).
	status_t SetFamilyAndFace(const char* family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	float Size() const { return fSize; }
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetShear(float shear) { fShear = shear; }
	float Shear() const { return fShear; }
	void SetRotation(float rotation) { fRotation = rotation; }
	float Rotation() const { return fRotation; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }

	// The advance of the string drawn in this font: where the pen stands after it.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetHeight(font_height* height) const;

	// Copies the properties that mask names from font.
	void CopyFrom(const BFont& font, uint32 mask);

	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }
	void PrintToStream() const;

private:
	void SetStyleFromFace();

	font_family fFamily;
	font_style fStyle;
	float fSize;
	uint16 fFace;
	float fShear = 90.0f;
	float fRotation = 0.0f;
	uint8 fSpacing = 0;
	uint32 fFlags = 0;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
