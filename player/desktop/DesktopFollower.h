// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CMprisFollower;

// The title of what the desktop plays: from the media player that reports it on the session
// bus, or fixed. Without a bus (a box without a desktop, or a session whose bus went or
// restarted) the title is empty, which is said once, and the bus is looked for again every
// CMprisFollower::kRetryInterval.
class CDesktopFollower
{
public:
	// Serves a title: to the FrontEnd service, to the views.
	using TitleHook = std::function<void(const std::string& title)>;

	// Follows the session bus's titles unless a fixed title is given.
	static std::unique_ptr<CDesktopFollower> Open(const std::string& mprisName,
	                                              const std::string& fixedTitle, TitleHook serve);
	~CDesktopFollower();

	// Serves the title that holds now; called again for each change.
	void ServeTitle();

private:
	CDesktopFollower(const std::string& fixedTitle, TitleHook serve);

	const std::string fFixedTitle;
	const TitleHook fServe;
	std::mutex fServing; // one title served at a time, so the last one served is the newest
	std::unique_ptr<CMprisFollower> fTitles;
};
