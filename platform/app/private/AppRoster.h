// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The applications of this process by signature (compared without regard to case, as MIME
// types are), each known by its looper's token. An application whose looper has quit no
// longer counts as running.

#include <SupportDefs.h>

#include <mutex>
#include <string>
#include <vector>

struct app_info;

namespace BPrivate {

class CAppRoster
{
public:
	static CAppRoster& Default();

	// B_ALREADY_RUNNING when a running application of this process has the signature.
	status_t Add(const char* signature, int32 looperToken);
	void SetThread(int32 looperToken, thread_id thread);
	void Remove(int32 looperToken);
	// The looper token of the running application with that signature, or kNoToken.
	int32 LooperOf(const char* signature) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;

private:
	struct Application
	{
		std::string signature;
		int32 looper;
		thread_id thread;
	};

	const Application* Find(const char* signature) const;

	mutable std::mutex fMutex;
	std::vector<Application> fApplications; // guarded by fMutex
};

// Fills what every app_info of this process shares: the team and the executable's ref.
void fill_app_info(const char* signature, int32 looperToken, thread_id thread, app_info* info);

} // namespace BPrivate
