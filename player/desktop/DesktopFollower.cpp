// SPDX-License-Identifier: GPL-2.0-or-later

#include "DesktopFollower.h"

#include <player/desktop/MprisFollower.h>

#include <TerminalText.h>

#include <cstdio>
#include <malloc.h>

namespace {

// The session bus answers at once when it runs at all.
constexpr bigtime_t kBusTimeout = 5000000;

// Once for each change: the follower tries again every few seconds without a word.
void say_bus_changed(const std::string& failure)
{
	if (failure.empty())
		fprintf(stderr, "glowbar-player: found the session bus; following its titles\n");
	else
		fprintf(stderr, "glowbar-player: %s; showing no title, looking again every %d s\n",
		        terminal_text(failure).c_str(), int(CMprisFollower::kRetryInterval / 1000000));
}

} // namespace

std::unique_ptr<CDesktopFollower>
CDesktopFollower::Open(const std::string& mprisName, const std::string& fixedTitle, TitleHook serve)
{
	std::unique_ptr<CDesktopFollower> follower(new CDesktopFollower(fixedTitle, std::move(serve)));
	if (!fixedTitle.empty())
		return follower;
	CDesktopFollower* self = follower.get();
	follower->fTitles = std::make_unique<CMprisFollower>(
	    mprisName, [self](const std::string&) { self->ServeTitle(); }, say_bus_changed);
	// The title waits for a bus; the sound does not.
	std::string failure;
	if (!follower->fTitles->Start(kBusTimeout, failure))
		say_bus_changed(failure);
	return follower;
}

CDesktopFollower::CDesktopFollower(const std::string& fixedTitle, TitleHook serve)
    : fFixedTitle(fixedTitle), fServe(std::move(serve))
{
}

// The bus follower's thread stops before the rest goes.
CDesktopFollower::~CDesktopFollower() = default;

void CDesktopFollower::ServeTitle()
{
	std::lock_guard<std::mutex> serving(fServing);
	fServe(fTitles != nullptr ? fTitles->Title() : fFixedTitle);
	// A title change passes through the bus's threads and the player's: what they freed stays
	// with the C library's allocator, in pieces between what lives on, and the resident memory
	// rose by about 0.3 KB a change, hundreds of changes on. Handing the free pages back keeps
	// it flat.
	malloc_trim(0);
}
