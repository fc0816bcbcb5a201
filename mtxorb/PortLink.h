#pragma once

#include <SupportDefs.h>

#include <string>

// A port published under a name in the user's ports folder: a symbolic link to the device,
// removed again when the link goes away, unless someone else has replaced it meanwhile.
//
// While published, the link holds a lock on a hidden file beside it (".NAME.lock"; the device
// list skips dot files). A module that died without removing its link leaves the lock free,
// and its pseudo-terminal's number is soon reused by some other terminal; such a link is
// recognised as stale and taken over. Links to anything else stay: they are the user's own.
class CPortLink
{
public:
	CPortLink() = default;
	~CPortLink();
	CPortLink(const CPortLink&) = delete;
	CPortLink& operator=(const CPortLink&) = delete;

	// The name is a plain file name (no slash, not "." or "..", shorter than
	// B_OS_NAME_LENGTH). B_NAME_IN_USE when a live module or the user's own link has it.
	status_t Publish(const std::string& name, const std::string& device);
	void Remove();
	// Empty while nothing is published.
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
	std::string fDevice;
	int fLock = -1;
};
