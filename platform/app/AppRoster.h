#pragma once

// The applications of this process by signature (compared without regard to case, as MIME
// types are), each known by its looper's token.

#include <SupportDefs.h>

#include <map>
#include <mutex>
#include <string>

namespace BPrivate {

class CAppRoster
{
public:
	static CAppRoster& Default();

	// B_ALREADY_RUNNING when an application of this process has the signature.
	status_t Add(const char* signature, int32 looperToken);
	void Remove(int32 looperToken);
	// The looper token of the running application with that signature, or kNoToken.
	int32 LooperOf(const char* signature) const;

private:
	static std::string Key(const char* signature);

	mutable std::mutex fMutex;
	std::map<std::string, int32> fApplications; // guarded by fMutex
};

} // namespace BPrivate
