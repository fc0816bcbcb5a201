// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A folder: creates folders and files in it, and names its entries.

#include <StorageDefs.h>

#include <string>

class BEntry;
class BFile;
struct entry_ref;

class BDirectory
{
public:
	BDirectory() = default;
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	~BDirectory();

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Paths are absolute, or relative to this folder. CreateDirectory makes one level, mode
	// 0755 (less the umask); an existing entry gives B_FILE_EXISTS. When given, directory and
	// file are set to what was created.
	status_t CreateDirectory(const char* path, BDirectory* directory);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);

	bool Contains(const char* path) const; // the entry exists (links not followed)
	status_t GetEntry(BEntry* entry) const;

private:
	status_t Resolve(const char* path, std::string* full) const;

	std::string fPath;
	status_t fStatus = B_NO_INIT;
};
