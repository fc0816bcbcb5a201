// SPDX-License-Identifier: GPL-2.0-or-later

#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The absolute form of a path, without touching the file system beyond the current folder.
status_t absolute_path(const char* path, std::string* result)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/') {
		*result = path;
	} else {
		char current[PATH_MAX];
		if (getcwd(current, sizeof(current)) == nullptr)
			return status_from_errno(errno);
		*result = current;
		*result += '/';
		*result += path;
	}
	while (result->size() > 1 && result->back() == '/')
		result->pop_back();
	return B_OK;
}

// Resolves ".", ".." and links. The leaf may be missing, but its folder must exist.
status_t normalize(std::string* path)
{
	char resolved[PATH_MAX];
	if (realpath(path->c_str(), resolved) != nullptr) {
		*path = resolved;
		return B_OK;
	}
	if (errno != ENOENT)
		return status_from_errno(errno);
	size_t slash = path->rfind('/');
	std::string leaf = path->substr(slash + 1);
	std::string parent = slash == 0 ? "/" : path->substr(0, slash);
	if (leaf == "." || leaf == ".." || realpath(parent.c_str(), resolved) == nullptr)
		return B_ENTRY_NOT_FOUND;
	*path = resolved;
	if (path->back() != '/')
		*path += '/';
	*path += leaf;
	return B_OK;
}

} // namespace

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
	SetTo(path, leaf, normalize);
}

BPath::BPath(const BDirectory* directory, const char* leaf, bool normalize)
{
	SetTo(directory, leaf, normalize);
}

BPath::BPath(const BEntry* entry)
{
	SetTo(entry);
}

BPath::BPath(const entry_ref* ref)
{
	SetTo(ref);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalizeIt)
{
	// path and leaf may point into this object's own text: build the new text aside first.
	std::string result;
	status_t status = absolute_path(path, &result);
	if (status == B_OK && leaf != nullptr && leaf[0] != '\0') {
		if (leaf[0] == '/')
			status = B_BAD_VALUE;
		else
			result += (result == "/" ? "" : "/") + std::string(leaf);
	}
	if (status == B_OK && normalizeIt)
		status = normalize(&result);
	if (status == B_OK && result.size() >= B_PATH_NAME_LENGTH)
		status = B_NAME_TOO_LONG;
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	fPath = std::move(result);
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* directory, const char* leaf, bool normalize)
{
	BEntry entry;
	status_t status = directory != nullptr ? directory->GetEntry(&entry) : B_BAD_VALUE;
	BPath base;
	if (status == B_OK)
		status = entry.GetPath(&base);
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetTo(base.Path(), leaf, normalize);
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	return fStatus = entry->GetPath(this);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || ref->path() == nullptr)
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->path());
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '\0')
		return normalize ? SetTo(fPath.c_str(), nullptr, true) : B_OK;
	return SetTo(fPath.c_str(), path, normalize);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = fPath.rfind('/');
	return parent->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}

bool BPath::operator==(const BPath& other) const
{
	return fStatus == other.fStatus && fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	const char* mine = Path();
	if (mine == nullptr || path == nullptr)
		return mine == path;
	return std::strcmp(mine, path) == 0;
}
