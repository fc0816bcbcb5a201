// SPDX-License-Identifier: GPL-2.0-or-later

#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

entry_ref::entry_ref(const char* path)
{
	set_path(path);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other)
		set_path(other.path());
	return *this;
}

status_t entry_ref::set_path(const char* path)
{
	if (path == nullptr || path[0] != '/') {
		fPath.clear();
		name = nullptr;
		return B_BAD_VALUE;
	}
	fPath = path;
	name = fPath.c_str() + fPath.rfind('/') + 1;
	return B_OK;
}

const char* entry_ref::path() const
{
	return fPath.empty() ? nullptr : fPath.c_str();
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BEntry entry(path);
	status_t status = entry.InitCheck();
	return status == B_OK ? entry.GetRef(ref) : status;
}

BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* directory, const char* path, bool traverse)
{
	SetTo(directory, path, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	BPath absolute;
	status_t status = absolute.SetTo(path);
	std::string result = status == B_OK ? absolute.Path() : "";
	if (status == B_OK && traverse) {
		char resolved[PATH_MAX];
		// A missing target leaves the link itself, as without traversing.
		if (realpath(result.c_str(), resolved) != nullptr)
			result = resolved;
		else if (errno != ENOENT)
			status = status_from_errno(errno);
	}
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	fPath = std::move(result);
	return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr || ref->path() == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->path(), traverse);
}

status_t BEntry::SetTo(const BDirectory* directory, const char* path, bool traverse)
{
	if (path != nullptr && path[0] == '/')
		return SetTo(path, traverse);
	BPath full(directory, path);
	if (full.InitCheck() != B_OK) {
		Unset();
		return fStatus = full.InitCheck();
	}
	return SetTo(full.Path(), traverse);
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

namespace {

bool entry_mode(const std::string& path, mode_t* mode)
{
	struct stat status;
	if (path.empty() || lstat(path.c_str(), &status) != 0)
		return false;
	*mode = status.st_mode;
	return true;
}

} // namespace

bool BEntry::Exists() const
{
	mode_t mode;
	return entry_mode(fPath, &mode);
}

bool BEntry::IsFile() const
{
	mode_t mode;
	return entry_mode(fPath, &mode) && S_ISREG(mode);
}

bool BEntry::IsDirectory() const
{
	mode_t mode;
	return entry_mode(fPath, &mode) && S_ISDIR(mode);
}

bool BEntry::IsSymLink() const
{
	mode_t mode;
	return entry_mode(fPath, &mode) && S_ISLNK(mode);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ref->set_path(fPath.c_str());
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	BPath path(fPath.c_str());
	BPath parentPath;
	status_t status = path.GetParent(&parentPath);
	return status == B_OK ? parent->SetTo(parentPath.Path()) : status;
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	const char* leaf = fPath.c_str() + fPath.rfind('/') + 1;
	if (std::strlen(leaf) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	std::strcpy(buffer, leaf);
	return B_OK;
}
