// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A MIME type ("text/html"), and the desktop's default application for it.

#include <StorageDefs.h>

#include <string>

enum app_verb
{
	B_OPEN = 0
};

class BMimeType
{
public:
	BMimeType() = default;
	explicit BMimeType(const char* type);

	status_t SetTo(const char* type); // B_BAD_VALUE unless it reads "supertype/subtype"
	void Unset();
	status_t InitCheck() const { return fStatus; }
	const char* Type() const; // NULL when unset

	// The desktop's default application for the type, as its desktop file id
	// ("firefox-esr.desktop"), into a buffer of B_MIME_TYPE_LENGTH bytes.
	// B_LAUNCH_FAILED_NO_PREFERRED_APP when the desktop has none.
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;

	static bool IsValid(const char* type);

private:
	std::string fType;
	status_t fStatus = B_NO_INIT;
};
