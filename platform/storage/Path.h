// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// An absolute path held as text. Relative paths are taken relative to the current folder when
// set; nothing else changes the text unless normalising is asked for, which resolves ".", ".."
// and symbolic links against the file system.

#include <StorageDefs.h>

#include <string>

class BDirectory;
class BEntry;
struct entry_ref;

class BPath
{
public:
	BPath() = default;
	BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* directory, const char* leaf, bool normalize = false);
	explicit BPath(const BEntry* entry);
	explicit BPath(const entry_ref* ref);
	BPath(const BPath&) = default;
	BPath& operator=(const BPath&) = default;

	// The leaf, when given, must be relative (no leading slash).
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* directory, const char* leaf, bool normalize = false);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const entry_ref* ref);
	// Adds a relative path below this one. A failure leaves the path unset.
	status_t Append(const char* path, bool normalize = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	const char* Path() const; // NULL when unset
	const char* Leaf() const; // NULL when unset; "" for the root
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;

private:
	std::string fPath;
	status_t fStatus = B_NO_INIT;
};
