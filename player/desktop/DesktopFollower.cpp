#include "DesktopFollower.h"

#include <player/desktop/MprisFollower.h>

#include <TerminalText.h>

#include <cstdio>

namespace {

// The session bus answers at once when it runs at all.
constexpr bigtime_t kBusTimeout = 5000000;

} // namespace

std::unique_ptr<CDesktopFollower> CDesktopFollower::Open(const std::string& mprisName,
                                                         const std::string& fixedTitle,
                                                         bool busOptional, TitleHook serve,
                                                         std::string& error)
{
	std::unique_ptr<CDesktopFollower> follower(
	    new CDesktopFollower(mprisName, fixedTitle, std::move(serve)));
	if (!fixedTitle.empty())
		return follower;
	std::unique_ptr<CMprisFollower> titles = follower->Connect(error);
	if (titles == nullptr) {
		if (!busOptional)
			return nullptr;
		fprintf(stderr, "glowbar-player: %s; showing no title, looking again every %d s\n",
		        terminal_text(error).c_str(), int(kRetryInterval / 1000000));
		error.clear();
		follower->fLooking = std::thread(&CDesktopFollower::LookForBus, follower.get());
		return follower;
	}
	std::lock_guard<std::mutex> lock(follower->fLock);
	follower->fTitles = std::move(titles);
	return follower;
}

CDesktopFollower::CDesktopFollower(const std::string& mprisName, const std::string& fixedTitle,
                                   TitleHook serve)
    : fMprisName(mprisName), fFixedTitle(fixedTitle), fServe(std::move(serve))
{
}

// The bus follower's thread stops before the rest goes; a title it serves meanwhile is the
// fixed one.
CDesktopFollower::~CDesktopFollower()
{
	std::unique_ptr<CMprisFollower> titles;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopping = true;
		fStop.notify_all();
	}
	if (fLooking.joinable())
		fLooking.join();
	{
		std::lock_guard<std::mutex> lock(fLock);
		titles = std::move(fTitles);
	}
}

std::unique_ptr<CMprisFollower> CDesktopFollower::Connect(std::string& error)
{
	auto titles =
	    std::make_unique<CMprisFollower>(fMprisName, [this](const std::string&) { ServeTitle(); });
	if (!titles->Start(kBusTimeout, error))
		return nullptr;
	return titles;
}

void CDesktopFollower::LookForBus()
{
	std::unique_lock<std::mutex> lock(fLock);
	while (!fStop.wait_for(lock, std::chrono::microseconds(kRetryInterval),
	                       [this] { return fStopping; })) {
		lock.unlock();
		std::string error;
		std::unique_ptr<CMprisFollower> titles = Connect(error);
		lock.lock();
		if (titles != nullptr) {
			fTitles = std::move(titles);
			lock.unlock();
			fprintf(stderr, "glowbar-player: found the session bus; following its titles\n");
			// What the bus said before the follower was kept here.
			ServeTitle();
			return;
		}
	}
}

void CDesktopFollower::ServeTitle()
{
	std::lock_guard<std::mutex> serving(fServing);
	std::string title = fFixedTitle;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fTitles != nullptr)
			title = fTitles->Title();
	}
	fServe(title);
}
