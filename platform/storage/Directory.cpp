// SPDX-License-Identifier: GPL-2.0-or-later

#include <Directory.h>

#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <sys/stat.h>

#include <cerrno>

BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const char* path)
{
	BPath absolute;
	status_t status = absolute.SetTo(path);
	struct stat info;
	if (status == B_OK && stat(absolute.Path(), &info) != 0)
		status = status_from_errno(errno);
	else if (status == B_OK && !S_ISDIR(info.st_mode))
		status = B_NOT_A_DIRECTORY;
	Unset();
	if (status != B_OK)
		return fStatus = status;
	fPath = absolute.Path();
	return fStatus = B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	return SetTo(ref != nullptr ? ref->path() : nullptr);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetTo(path.Path());
}

void BDirectory::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BDirectory::Resolve(const char* path, std::string* full) const
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] != '/' && fStatus != B_OK)
		return B_NO_INIT;
	BPath result(path[0] == '/' ? path : fPath.c_str(), path[0] == '/' ? nullptr : path);
	if (result.InitCheck() != B_OK)
		return result.InitCheck();
	*full = result.Path();
	return B_OK;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* directory)
{
	std::string full;
	status_t status = Resolve(path, &full);
	if (status != B_OK)
		return status;
	if (mkdir(full.c_str(), 0755) != 0)
		return status_from_errno(errno);
	return directory != nullptr ? directory->SetTo(full.c_str()) : B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	std::string full;
	status_t status = Resolve(path, &full);
	if (status != B_OK)
		return status;
	uint32 mode =
	    B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : 0);
	BFile created;
	BFile* target = file != nullptr ? file : &created;
	return target->SetTo(full.c_str(), mode);
}

bool BDirectory::Contains(const char* path) const
{
	std::string full;
	return Resolve(path, &full) == B_OK && BEntry(full.c_str()).Exists();
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return entry->SetTo(fPath.c_str());
}
