// SPDX-License-Identifier: GPL-2.0-or-later

#include <MimeType.h>

#include <gio/gio.h>

#include <cstring>

namespace {

// RFC 2045 token characters.
bool is_token(const char* start, size_t length)
{
	if (length == 0)
		return false;
	for (size_t i = 0; i < length; i++) {
		unsigned char c = static_cast<unsigned char>(start[i]);
		if (c <= ' ' || c >= 0x7f || std::strchr("()<>@,;:\\\"/[]?=", c) != nullptr)
			return false;
	}
	return true;
}

} // namespace

BMimeType::BMimeType(const char* type)
{
	SetTo(type);
}

bool BMimeType::IsValid(const char* type)
{
	if (type == nullptr || std::strlen(type) >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = std::strchr(type, '/');
	if (slash == nullptr)
		return false;
	return is_token(type, size_t(slash - type)) && is_token(slash + 1, std::strlen(slash + 1));
}

status_t BMimeType::SetTo(const char* type)
{
	if (!IsValid(type)) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	fType = type;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

const char* BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : nullptr;
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	GAppInfo* application = g_app_info_get_default_for_type(fType.c_str(), FALSE);
	if (application == nullptr)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	const char* id = g_app_info_get_id(application);
	status_t status = B_OK;
	if (id == nullptr)
		status = B_LAUNCH_FAILED_NO_PREFERRED_APP;
	else if (std::strlen(id) >= B_MIME_TYPE_LENGTH)
		status = B_NAME_TOO_LONG;
	else
		std::strcpy(signature, id);
	g_object_unref(application);
	return status;
}
