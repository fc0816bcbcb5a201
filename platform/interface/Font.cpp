// SPDX-License-Identifier: GPL-2.0-or-later

#include "Font.h"

#include "private/FontCache.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace {

void copy_name(char* target, const char* source)
{
	snprintf(target, B_FONT_FAMILY_LENGTH + 1, "%s", source != NULL ? source : "");
}

uint16 face_for_style(const char* style)
{
	uint16 face = 0;
	if (strstr(style, "Bold") != NULL)
		face |= B_BOLD_FACE;
	if (strstr(style, "Italic") != NULL || strstr(style, "Oblique") != NULL)
		face |= B_ITALIC_FACE;
	return face != 0 ? face : (uint16)B_REGULAR_FACE;
}

struct FontKey
{
	std::string family;
	std::string style;
	bool operator<(const FontKey& other) const
	{
		return std::tie(family, style) < std::tie(other.family, other.style);
	}
};

// Faces and scaled fonts live as long as the process: there are few of them, and views in
// every window thread draw with them.
class FontCache
{
public:
	cairo_scaled_font_t* ScaledFont(const BFont& font)
	{
		font_family family;
		font_style style;
		font.GetFamilyAndStyle(&family, &style);
		std::lock_guard<std::mutex> lock(fLock);
		cairo_font_face_t* face = Face(FontKey{family, style}, font.Face());
		auto key = std::make_pair(face, font.Size());
		auto found = fScaled.find(key);
		if (found != fScaled.end())
			return found->second;
		cairo_matrix_t size;
		cairo_matrix_t identity;
		cairo_matrix_init_scale(&size, font.Size(), font.Size());
		cairo_matrix_init_identity(&identity);
		cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, Options());
		fScaled.emplace(key, scaled);
		return scaled;
	}

	const cairo_font_options_t* Options()
	{
		std::call_once(fOptionsOnce, [this] {
			fOptions = cairo_font_options_create();
			cairo_font_options_set_antialias(fOptions, CAIRO_ANTIALIAS_GRAY);
			cairo_font_options_set_hint_style(fOptions, CAIRO_HINT_STYLE_SLIGHT);
			cairo_font_options_set_hint_metrics(fOptions, CAIRO_HINT_METRICS_OFF);
		});
		return fOptions;
	}

private:
	// guarded by fLock
	cairo_font_face_t* Face(const FontKey& key, uint16 face)
	{
		auto found = fFaces.find(key);
		if (found != fFaces.end())
			return found->second;
		FcPattern* pattern = FcPatternCreate();
		FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)key.family.c_str());
		FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)key.style.c_str());
		FcPatternAddInteger(pattern, FC_WEIGHT,
		                    (face & B_BOLD_FACE) != 0 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
		FcPatternAddInteger(pattern, FC_SLANT,
		                    (face & B_ITALIC_FACE) != 0 ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
		FcConfigSubstitute(NULL, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result;
		FcPattern* match = FcFontMatch(NULL, pattern, &result);
		FcPatternDestroy(pattern);
		cairo_font_face_t* cairoFace;
		if (match != NULL) {
			cairoFace = cairo_ft_font_face_create_for_pattern(match);
			FcPatternDestroy(match);
		} else {
			cairoFace = cairo_toy_font_face_create(key.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
			                                       CAIRO_FONT_WEIGHT_NORMAL);
		}
		fFaces.emplace(key, cairoFace);
		return cairoFace;
	}

	std::mutex fLock;
	std::map<FontKey, cairo_font_face_t*> fFaces; // guarded by fLock
	std::map<std::pair<cairo_font_face_t*, float>, cairo_scaled_font_t*>
	    fScaled; // guarded by fLock
	std::once_flag fOptionsOnce;
	cairo_font_options_t* fOptions = NULL;
};

FontCache& font_cache()
{
	static FontCache* cache = new FontCache; // outlives every window thread at exit
	return *cache;
}

const BFont sPlainFont("DejaVu Sans", "Book", 12);
const BFont sBoldFont("DejaVu Sans", "Bold", 12);
const BFont sFixedFont("DejaVu Sans Mono", "Book", 12);

} // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

namespace glowbar_interface {

cairo_scaled_font_t* scaled_font_for(const BFont& font)
{
	return font_cache().ScaledFont(font);
}

const cairo_font_options_t* shared_font_options()
{
	return font_cache().Options();
}

} // namespace glowbar_interface

BFont::BFont() : BFont(sPlainFont) {}

BFont::BFont(const BFont* font) : BFont(font != NULL ? *font : sPlainFont) {}

BFont::BFont(const char* family, const char* style, float size) : fSize(size)
{
	copy_name(fFamily, family);
	copy_name(fStyle, style);
	fFace = face_for_style(fStyle);
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != NULL)
		copy_name(fFamily, family);
	if (style != NULL)
		copy_name(fStyle, style);
	fFace = face_for_style(fStyle);
	return B_OK;
}

status_t BFont::SetFamilyAndFace(const char* family, uint16 face)
{
	if (family != NULL)
		copy_name(fFamily, family);
	SetFace(face);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != NULL)
		copy_name(*family, fFamily);
	if (style != NULL)
		copy_name(*style, fStyle);
}

void BFont::SetSize(float size)
{
	if (size > 0 && std::isfinite(size))
		fSize = size;
}

void BFont::SetFace(uint16 face)
{
	fFace = face;
	SetStyleFromFace();
}

void BFont::SetStyleFromFace()
{
	bool bold = (fFace & B_BOLD_FACE) != 0;
	bool italic = (fFace & B_ITALIC_FACE) != 0;
	const char* style = bold && italic ? "Bold Oblique"
	                    : bold         ? "Bold"
	                    : italic       ? "Oblique"
	                                   : "Book";
	copy_name(fStyle, style);
}

float BFont::StringWidth(const char* string) const
{
	return string != NULL ? StringWidth(string, (int32)strlen(string)) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length <= 0)
		return 0;
	std::string text(string, strnlen(string, length));
	cairo_text_extents_t extents;
	cairo_scaled_font_text_extents(glowbar_interface::scaled_font_for(*this), text.c_str(),
	                               &extents);
	return (float)extents.x_advance;
}

void BFont::GetHeight(font_height* height) const
{
	if (height == NULL)
		return;
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(glowbar_interface::scaled_font_for(*this), &extents);
	height->ascent = (float)extents.ascent;
	height->descent = (float)extents.descent;
	height->leading = (float)std::max(0.0, extents.height - extents.ascent - extents.descent);
}

void BFont::CopyFrom(const BFont& font, uint32 mask)
{
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		copy_name(fFamily, font.fFamily);
		copy_name(fStyle, font.fStyle);
		fFace = font.fFace;
	}
	if ((mask & B_FONT_SIZE) != 0)
		fSize = font.fSize;
	if ((mask & B_FONT_SHEAR) != 0)
		fShear = font.fShear;
	if ((mask & B_FONT_ROTATION) != 0)
		fRotation = font.fRotation;
	if ((mask & B_FONT_SPACING) != 0)
		fSpacing = font.fSpacing;
	if ((mask & B_FONT_FACE) != 0 && (mask & B_FONT_FAMILY_AND_STYLE) == 0) {
		fFace = font.fFace;
		SetStyleFromFace();
	}
	if ((mask & B_FONT_FLAGS) != 0)
		fFlags = font.fFlags;
}

bool BFont::operator==(const BFont& font) const
{
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 &&
	       fSize == font.fSize && fFace == font.fFace && fShear == font.fShear &&
	       fRotation == font.fRotation && fSpacing == font.fSpacing && fFlags == font.fFlags;
}

void BFont::PrintToStream() const
{
	printf("BFont(%s/%s, size %.1f, face 0x%x)\n", fFamily, fStyle, fSize, fFace);
}
