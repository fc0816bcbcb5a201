// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <string>

// A port published under a name in the user's ports folder: a symbolic link to the device,
// removed again when the link goes away, unless someone else has replaced it meanwhile.
//
// While published, the link's lock beside it is held (see lock_serial_port_name): a link is
// followed only while its publisher lives. A link left by one that died is taken over.
class CPortLink
{
public:
	CPortLink() = default;
	~CPortLink();
	CPortLink(const CPortLink&) = delete;
	CPortLink& operator=(const CPortLink&) = delete;

	// The name is a plain file name (no slash, not "." or "..", shorter than
	// B_OS_NAME_LENGTH). B_NAME_IN_USE while a live publisher has it, B_FILE_EXISTS when
	// something other than a link has it.
	status_t Publish(const std::string& name, const std::string& device);
	void Remove();
	// Empty while nothing is published.
	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
	std::string fDevice;
	int fLock = -1;
};

// Why a port could not be published, for the user: the ports folder's refusal ("directory
// /tmp/glowbar-1000/ports has unsafe permissions (0777)") when that was the cause, else the
// text of the status.
std::string publish_failure_text(status_t status);
