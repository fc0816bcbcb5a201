// SPDX-License-Identifier: GPL-2.0-or-later

#include <Roster.h>

#include <Message.h>
#include <Messenger.h>

#include "private/AppRoster.h"
#include "private/DesktopLaunch.h"

namespace {

const BRoster sRoster;

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info() : thread(-1), team(-1), port(-1), flags(0), signature("") {}

bool BRoster::IsRunning(const char* signature) const
{
	return signature != nullptr && BPrivate::CAppRoster::Default().LooperOf(signature) >= 0;
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	return BPrivate::CAppRoster::Default().GetAppInfo(signature, info);
}

status_t BRoster::Launch(const char* signature, BMessage* message, team_id* team) const
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	BMessenger application(signature);
	if (application.IsValid()) {
		if (message != nullptr) {
			status_t status = application.SendMessage(message);
			if (status != B_OK)
				return status;
		}
		if (team != nullptr)
			*team = application.Team();
		return B_ALREADY_RUNNING;
	}
	const char* url = nullptr;
	if (message != nullptr && message->FindString("be:url", &url) != B_OK)
		url = nullptr;
	return BPrivate::launch_desktop_application(signature, url, team);
}
