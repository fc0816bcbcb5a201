// SPDX-License-Identifier: GPL-2.0-or-later

#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

std::string_view view_of(const char* string)
{
	return string != nullptr ? std::string_view(string) : std::string_view();
}

std::string_view view_of(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return {};
	return std::string_view(string, strnlen(string, size_t(maxLength)));
}

int32 offset_or_error(size_t position)
{
	return position == std::string::npos ? B_ERROR : int32(position);
}

// Clamps a caller's offset into the string; negative offsets count as 0.
size_t clamp_offset(int32 offset, size_t length)
{
	return offset <= 0 ? 0 : std::min(size_t(offset), length);
}

} // namespace

BString::BString(const char* string) : fString(view_of(string)) {}

BString::BString(const char* string, int32 maxLength) : fString(view_of(string, maxLength)) {}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	return SetTo(c, 1);
}

int32 BString::CountChars() const
{
	// Every UTF-8 character has exactly one byte that is not a continuation byte (10xxxxxx).
	return int32(std::count_if(fString.begin(), fString.end(),
	                           [](char c) { return (uint8(c) & 0xC0) != 0x80; }));
}

char BString::ByteAt(int32 index) const
{
	return index >= 0 && index < Length() ? fString[size_t(index)] : '\0';
}

BString& BString::SetTo(const char* string)
{
	fString.assign(view_of(string));
	return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	fString.assign(view_of(string, maxLength));
	return *this;
}

BString& BString::SetTo(const BString& string)
{
	fString = string.fString;
	return *this;
}

BString& BString::SetTo(char c, int32 count)
{
	fString.assign(size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString& BString::Append(const char* string)
{
	fString.append(view_of(string));
	return *this;
}

BString& BString::Append(const char* string, int32 maxLength)
{
	fString.append(view_of(string, maxLength));
	return *this;
}

BString& BString::Append(const BString& string)
{
	fString.append(string.fString);
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	fString.append(size_t(std::max<int32>(count, 0)), c);
	return *this;
}

BString& BString::Prepend(const char* string)
{
	fString.insert(0, view_of(string));
	return *this;
}

BString& BString::Prepend(const BString& string)
{
	fString.insert(0, string.fString);
	return *this;
}

BString& BString::Insert(const char* string, int32 position)
{
	fString.insert(clamp_offset(position, fString.size()), view_of(string));
	return *this;
}

BString& BString::operator<<(double value)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%.2f", value);
	fString += text;
	return *this;
}

BString& BString::Truncate(int32 newLength, bool)
{
	if (newLength < 0)
		newLength = 0;
	if (size_t(newLength) < fString.size())
		fString.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	if (from >= 0 && length > 0 && size_t(from) < fString.size())
		fString.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::CopyInto(BString& into, int32 from, int32 length) const
{
	if (&into == this) {
		BString copy(*this);
		return copy.CopyInto(into, from, length);
	}
	size_t start = clamp_offset(from, fString.size());
	into.fString = fString.substr(start, size_t(std::max<int32>(length, 0)));
	return into;
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	if (fromOffset < 0)
		return B_ERROR;
	return offset_or_error(fString.find(string, size_t(fromOffset)));
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return FindFirst(string.String(), fromOffset);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_ERROR;
	return offset_or_error(fString.find(c, size_t(fromOffset)));
}

int32 BString::FindLast(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return offset_or_error(fString.rfind(string));
}

int32 BString::FindLast(char c) const
{
	return offset_or_error(fString.rfind(c));
}

BString& BString::ReplaceFirst(const char* replace, const char* with)
{
	std::string_view pattern = view_of(replace);
	if (pattern.empty())
		return *this;
	size_t position = fString.find(pattern);
	if (position != std::string::npos)
		fString.replace(position, pattern.size(), view_of(with));
	return *this;
}

BString& BString::ReplaceAll(const char* replace, const char* with, int32 fromOffset)
{
	std::string_view pattern = view_of(replace);
	std::string_view replacement = view_of(with);
	if (pattern.empty())
		return *this;
	size_t position = fString.find(pattern, clamp_offset(fromOffset, fString.size()));
	while (position != std::string::npos) {
		fString.replace(position, pattern.size(), replacement);
		position = fString.find(pattern, position + replacement.size());
	}
	return *this;
}

BString& BString::ReplaceAll(char replace, char with, int32 fromOffset)
{
	std::replace(fString.begin() + ptrdiff_t(clamp_offset(fromOffset, fString.size())),
	             fString.end(), replace, with);
	return *this;
}

BString& BString::ToLower()
{
	for (char& c : fString)
		c = char(std::tolower(uint8(c)));
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fString)
		c = char(std::toupper(uint8(c)));
	return *this;
}

int BString::Compare(const char* string) const
{
	return fString.compare(view_of(string));
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(fString.c_str(), string != nullptr ? string : "");
}

char* BString::LockBuffer(int32 maxLength)
{
	if (maxLength > Length())
		fString.resize(size_t(maxLength));
	return fString.data();
}

BString& BString::UnlockBuffer(int32 length)
{
	if (length < 0)
		length = int32(strnlen(fString.data(), fString.size()));
	fString.resize(std::min(size_t(length), fString.size()));
	return *this;
}
