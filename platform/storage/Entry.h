// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// entry_ref names a file system entry by its absolute path; BEntry is an entry that may or may
// not exist, never following a symbolic link unless asked to.

#include <StorageDefs.h>

#include <string>

class BDirectory;
class BPath;

struct entry_ref
{
	entry_ref() = default;
	explicit entry_ref(const char* path); // an absolute path; anything else leaves it unset
	entry_ref(const entry_ref& other) : entry_ref(other.path()) {}
	entry_ref& operator=(const entry_ref& other);

	status_t set_path(const char* path);
	const char* path() const; // NULL when unset

	bool operator==(const entry_ref& other) const { return fPath == other.fPath; }
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	const char* name = nullptr; // the leaf of the path; NULL when unset

private:
	std::string fPath;
};

status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry
{
public:
	BEntry() = default;
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* directory, const char* path, bool traverse = false);
	BEntry(const BEntry&) = default;
	BEntry& operator=(const BEntry&) = default;

	// traverse: a symbolic link stands for what it points to.
	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const BDirectory* directory, const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const; // the entry itself, a dangling link included
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetPath(BPath* path) const;
	status_t GetRef(entry_ref* ref) const;
	status_t GetParent(BEntry* parent) const;
	status_t GetName(char* buffer) const; // room for B_FILE_NAME_LENGTH bytes

private:
	std::string fPath;
	status_t fStatus = B_NO_INIT;
};
