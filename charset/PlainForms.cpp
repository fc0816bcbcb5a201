// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlainForms.h"

#include <algorithm>
#include <iterator>

namespace {

struct plain_form_entry
{
	char32_t character;
	const char* ascii;
};

// Characters as a reader would write them in ASCII, where the module's font lacks them; sorted by
// character.
constexpr plain_form_entry kPlainForms[] = {
    {0x00A0, " "},  {0x00A1, "!"},   {0x00A5, "Y"},   {0x00A6, "|"},   {0x00A7, "S"},
    {0x00A8, "\""}, {0x00A9, "(c)"}, {0x00AA, "a"},   {0x00AB, "<<"},  {0x00AC, "-"},
    {0x00AD, "-"},  {0x00AE, "(R)"}, {0x00AF, "-"},   {0x00B1, "+-"},  {0x00B2, "2"},
    {0x00B3, "3"},  {0x00B4, "'"},   {0x00B6, "P"},   {0x00B8, ","},   {0x00B9, "1"},
    {0x00BA, "o"},  {0x00BB, ">>"},  {0x00BC, "1/4"}, {0x00BD, "1/2"}, {0x00BE, "3/4"},
    {0x00BF, "?"},  {0x00C0, "A"},   {0x00C1, "A"},   {0x00C2, "A"},   {0x00C3, "A"},
    {0x00C4, "A"},  {0x00C5, "A"},   {0x00C6, "AE"},  {0x00C7, "C"},   {0x00C8, "E"},
    {0x00C9, "E"},  {0x00CA, "E"},   {0x00CB, "E"},   {0x00CC, "I"},   {0x00CD, "I"},
    {0x00CE, "I"},  {0x00CF, "I"},   {0x00D0, "D"},   {0x00D1, "N"},   {0x00D2, "O"},
    {0x00D3, "O"},  {0x00D4, "O"},   {0x00D5, "O"},   {0x00D6, "O"},   {0x00D7, "x"},
    {0x00D8, "O"},  {0x00D9, "U"},   {0x00DA, "U"},   {0x00DB, "U"},   {0x00DC, "U"},
    {0x00DD, "Y"},  {0x00DE, "Th"},  {0x00DF, "ss"},  {0x00E0, "a"},   {0x00E1, "a"},
    {0x00E2, "a"},  {0x00E3, "a"},   {0x00E5, "a"},   {0x00E6, "ae"},  {0x00E7, "c"},
    {0x00E8, "e"},  {0x00E9, "e"},   {0x00EA, "e"},   {0x00EB, "e"},   {0x00EC, "i"},
    {0x00ED, "i"},  {0x00EE, "i"},   {0x00EF, "i"},   {0x00F0, "d"},   {0x00F2, "o"},
    {0x00F3, "o"},  {0x00F4, "o"},   {0x00F5, "o"},   {0x00F8, "o"},   {0x00F9, "u"},
    {0x00FA, "u"},  {0x00FB, "u"},   {0x00FD, "y"},   {0x00FE, "th"},  {0x00FF, "y"},
    {0x0106, "C"},  {0x0107, "c"},   {0x010C, "C"},   {0x010D, "c"},   {0x010E, "D"},
    {0x010F, "d"},  {0x0110, "D"},   {0x0111, "d"},   {0x0118, "E"},   {0x0119, "e"},
    {0x011A, "E"},  {0x011B, "e"},   {0x011E, "G"},   {0x011F, "g"},   {0x0130, "I"},
    {0x0131, "i"},  {0x0141, "L"},   {0x0142, "l"},   {0x0143, "N"},   {0x0144, "n"},
    {0x0147, "N"},  {0x0148, "n"},   {0x0150, "O"},   {0x0151, "o"},   {0x0152, "OE"},
    {0x0153, "oe"}, {0x0158, "R"},   {0x0159, "r"},   {0x015A, "S"},   {0x015B, "s"},
    {0x015E, "S"},  {0x015F, "s"},   {0x0160, "S"},   {0x0161, "s"},   {0x0162, "T"},
    {0x0163, "t"},  {0x0164, "T"},   {0x0165, "t"},   {0x016E, "U"},   {0x016F, "u"},
    {0x0170, "U"},  {0x0171, "u"},   {0x0178, "Y"},   {0x0179, "Z"},   {0x017A, "z"},
    {0x017B, "Z"},  {0x017C, "z"},   {0x017D, "Z"},   {0x017E, "z"},   {0x2010, "-"},
    {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},
    {0x2018, "'"},  {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x201C, "\""},
    {0x201D, "\""}, {0x201E, "\""},  {0x201F, "\""},  {0x2022, "*"},   {0x2026, "..."},
    {0x2032, "'"},  {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x20AC, "EUR"},
    {0x2122, "TM"}, {0x2212, "-"},
};
static_assert(std::is_sorted(std::begin(kPlainForms), std::end(kPlainForms),
                             [](const plain_form_entry& a, const plain_form_entry& b) {
	                             return a.character < b.character;
                             }));

constexpr char32_t kFullWidthFirst = 0xFF01; // full-width forms of ASCII '!' to '~'
constexpr char32_t kFullWidthLast = 0xFF5E;

} // namespace

const char* plain_form(char32_t character)
{
	const auto* found = std::lower_bound(
	    std::begin(kPlainForms), std::end(kPlainForms), character,
	    [](const plain_form_entry& form, char32_t wanted) { return form.character < wanted; });
	return found != std::end(kPlainForms) && found->character == character ? found->ascii : NULL;
}

char32_t without_full_width(char32_t character)
{
	if (character >= kFullWidthFirst && character <= kFullWidthLast)
		return character - kFullWidthFirst + '!';
	return character;
}
