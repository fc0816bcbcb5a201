#include "AppRoster.h"

#include "TokenRegistry.h"

#include <cctype>

namespace BPrivate {

CAppRoster& CAppRoster::Default()
{
	static CAppRoster* sRoster = new CAppRoster;
	return *sRoster;
}

std::string CAppRoster::Key(const char* signature)
{
	std::string key(signature);
	for (char& c : key)
		c = char(tolower(static_cast<unsigned char>(c)));
	return key;
}

status_t CAppRoster::Add(const char* signature, int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fApplications.emplace(Key(signature), looperToken).second ? B_OK : B_ALREADY_RUNNING;
}

void CAppRoster::Remove(int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	std::erase_if(fApplications, [&](const auto& entry) { return entry.second == looperToken; });
}

int32 CAppRoster::LooperOf(const char* signature) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fApplications.find(Key(signature));
	return it == fApplications.end() ? kNoToken : it->second;
}

} // namespace BPrivate
