// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/AppRoster.h"

#include <Roster.h>

#include "private/TokenRegistry.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <strings.h>
#include <unistd.h>

namespace BPrivate {

CAppRoster& CAppRoster::Default()
{
	static CAppRoster* sRoster = new CAppRoster;
	return *sRoster;
}

const CAppRoster::Application* CAppRoster::Find(const char* signature) const
{
	for (const Application& application : fApplications) {
		if (strcasecmp(application.signature.c_str(), signature) == 0 &&
		    CTokenRegistry::Default().Port(application.looper) != nullptr)
			return &application;
	}
	return nullptr;
}

status_t CAppRoster::Add(const char* signature, int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (Find(signature) != nullptr)
		return B_ALREADY_RUNNING;
	fApplications.push_back(Application{signature, looperToken, -1});
	return B_OK;
}

void CAppRoster::SetThread(int32 looperToken, thread_id thread)
{
	std::lock_guard<std::mutex> guard(fMutex);
	for (Application& application : fApplications) {
		if (application.looper == looperToken)
			application.thread = thread;
	}
}

void CAppRoster::Remove(int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	std::erase_if(fApplications, [&](const Application& application) {
		return application.looper == looperToken;
	});
}

int32 CAppRoster::LooperOf(const char* signature) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	const Application* application = Find(signature);
	return application != nullptr ? application->looper : kNoToken;
}

status_t CAppRoster::GetAppInfo(const char* signature, app_info* info) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	const Application* application = Find(signature);
	if (application == nullptr)
		return B_ERROR;
	fill_app_info(application->signature.c_str(), application->looper, application->thread, info);
	return B_OK;
}

void fill_app_info(const char* signature, int32 looperToken, thread_id thread, app_info* info)
{
	*info = app_info();
	info->thread = thread;
	info->team = getpid();
	info->port = looperToken;
	snprintf(info->signature, sizeof(info->signature), "%s", signature);
	char executable[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length > 0) {
		executable[length] = '\0';
		info->ref.set_path(executable);
	}
}

} // namespace BPrivate
