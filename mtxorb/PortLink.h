#pragma once

#include <SupportDefs.h>

#include <string>

// A port published under a name in the user's ports folder: a symbolic link to the device,
// removed again when the link goes away, unless someone else has replaced it meanwhile.
class CPortLink
{
public:
	CPortLink() = default;
	~CPortLink();
	CPortLink(const CPortLink&) = delete;
	CPortLink& operator=(const CPortLink&) = delete;

	// The name is a plain file name (no slash, not "." or "..", shorter than
	// B_OS_NAME_LENGTH). An existing link is replaced only when its device is gone.
	status_t Publish(const std::string& name, const std::string& device);
	void Remove();
	// Empty while nothing is published.
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
	std::string fDevice;
};
