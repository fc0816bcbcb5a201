#pragma once

#include <SupportDefs.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CMprisFollower;

// The title of what the desktop plays: from the media player that reports it on the session
// bus, or fixed. A box without a desktop has no bus: there the title stays empty, which is said
// once, and the bus is looked for again every kRetryInterval.
class CDesktopFollower
{
public:
	static constexpr bigtime_t kRetryInterval = 3000000;

	// Serves a title: to the FrontEnd service, to the views.
	using TitleHook = std::function<void(const std::string& title)>;

	// Connects to the session bus unless a fixed title is given. Without busOptional a missing
	// bus fails, with the reason in error ("no session bus: ...").
	static std::unique_ptr<CDesktopFollower> Open(const std::string& mprisName,
	                                              const std::string& fixedTitle, bool busOptional,
	                                              TitleHook serve, std::string& error);
	~CDesktopFollower();

	// Serves the title that holds now; called again for each change.
	void ServeTitle();

private:
	CDesktopFollower(const std::string& mprisName, const std::string& fixedTitle, TitleHook serve);

	std::unique_ptr<CMprisFollower> Connect(std::string& error);
	void LookForBus();

	const std::string fMprisName;
	const std::string fFixedTitle;
	const TitleHook fServe;
	std::mutex fServing;  // one title served at a time, so the last one served is the newest
	std::thread fLooking; // while there is no bus

	std::mutex fLock;
	std::condition_variable fStop;           // used with fLock
	bool fStopping = false;                  // guarded by fLock
	std::unique_ptr<CMprisFollower> fTitles; // guarded by fLock
};
