// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A string of bytes (UTF-8 text), never null: String() of an empty BString is "".

#include <SupportDefs.h>

#include <string>

class BString
{
public:
	BString() = default;
	BString(const char* string);                  // NULL gives the empty string
	BString(const char* string, int32 maxLength); // at most maxLength bytes
	BString(const BString&) = default;
	BString(BString&&) noexcept = default;
	~BString() = default;

	BString& operator=(const BString&) = default;
	BString& operator=(BString&&) noexcept = default;
	BString& operator=(const char* string);
	BString& operator=(char c);

	const char* String() const { return fString.c_str(); }
	int32 Length() const { return int32(fString.size()); }
	int32 CountChars() const; // UTF-8 characters
	bool IsEmpty() const { return fString.empty(); }
	char ByteAt(int32 index) const; // 0 outside the string
	char operator[](int32 index) const { return ByteAt(index); }

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(char c, int32 count);

	BString& Append(const char* string);
	BString& Append(const char* string, int32 maxLength);
	BString& Append(const BString& string);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Insert(const char* string, int32 position);

	BString& operator+=(const char* string) { return Append(string); }
	BString& operator+=(const BString& string) { return Append(string); }
	BString& operator+=(char c) { return Append(c, 1); }

	BString& operator<<(const char* string) { return Append(string); }
	BString& operator<<(const BString& string) { return Append(string); }
	BString& operator<<(char c) { return Append(c, 1); }
	BString& operator<<(int32 value) { return AppendNumber(value); }
	BString& operator<<(uint32 value) { return AppendNumber(value); }
	BString& operator<<(int64 value) { return AppendNumber(value); }
	BString& operator<<(uint64 value) { return AppendNumber(value); }
	BString& operator<<(double value);

	BString& Truncate(int32 newLength, bool lazy = true); // keeps the first newLength bytes
	BString& Remove(int32 from, int32 length);
	BString& RemoveAll(const char* string);
	BString& CopyInto(BString& into, int32 from, int32 length) const;

	// Byte offsets; B_ERROR when not found.
	int32 FindFirst(const char* string, int32 fromOffset = 0) const;
	int32 FindFirst(const BString& string, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(char c) const;

	BString& ReplaceFirst(const char* replace, const char* with);
	BString& ReplaceAll(const char* replace, const char* with, int32 fromOffset = 0);
	BString& ReplaceAll(char replace, char with, int32 fromOffset = 0);

	BString& ToLower();
	BString& ToUpper();

	int Compare(const char* string) const; // <0, 0, >0 as strcmp
	int Compare(const BString& string) const { return fString.compare(string.fString); }
	int ICompare(const char* string) const; // ignoring ASCII case

	bool operator==(const BString& string) const { return fString == string.fString; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator!=(const BString& string) const { return !(*this == string); }
	bool operator!=(const char* string) const { return !(*this == string); }
	bool operator<(const BString& string) const { return Compare(string) < 0; }
	bool operator<(const char* string) const { return Compare(string) < 0; }
	bool operator<=(const BString& string) const { return Compare(string) <= 0; }
	bool operator>(const BString& string) const { return Compare(string) > 0; }
	bool operator>=(const BString& string) const { return Compare(string) >= 0; }

	// Direct access for C functions that fill a buffer: room for maxLength bytes plus a NUL.
	// UnlockBuffer sets the length (-1: up to the first NUL).
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

private:
	template <typename Integer> BString& AppendNumber(Integer value)
	{
		fString += std::to_string(value);
		return *this;
	}

	std::string fString;
};

// "text" == string and "text" != string come from the members: C++20 reverses the operands.

inline BString operator+(BString a, const BString& b)
{
	return a += b;
}

inline BString operator+(BString a, const char* b)
{
	return a += b;
}
