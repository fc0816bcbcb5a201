#include "DesktopFollower.h"

#include <player/desktop/LiveOutput.h>
#include <player/desktop/MprisFollower.h>
#include <player/desktop/PulseMonitorSource.h>

#include <TerminalText.h>

#include <cstdio>

namespace {

// The session bus answers at once when it runs at all.
constexpr bigtime_t kBusTimeout = 5000000;

} // namespace

std::unique_ptr<CDesktopFollower> CDesktopFollower::Open(const std::string& sourceName,
                                                         const std::string& mprisName,
                                                         const std::string& fixedTitle,
                                                         TitleHook serve, std::string& error)
{
	std::unique_ptr<CDesktopFollower> follower(new CDesktopFollower(fixedTitle, std::move(serve)));
	std::unique_ptr<CPulseMonitorSource> sound = CPulseMonitorSource::Open(sourceName, error);
	if (sound == nullptr)
		return nullptr;
	follower->fSourceName = sound->SourceName();
	follower->fSound = std::move(sound);
	if (fixedTitle.empty()) {
		CDesktopFollower* self = follower.get();
		follower->fTitles = std::make_unique<CMprisFollower>(
		    mprisName, [self](const std::string&) { self->ServeTitle(); });
		if (!follower->fTitles->Start(kBusTimeout, error))
			return nullptr;
	}
	return follower;
}

CDesktopFollower::CDesktopFollower(const std::string& fixedTitle, TitleHook serve)
    : fFixedTitle(fixedTitle), fServe(std::move(serve))
{
}

// The bus follower's thread stops before the rest goes.
CDesktopFollower::~CDesktopFollower() = default;

CPlayer::Track CDesktopFollower::Track()
{
	return {"the desktop's sound from " + fSourceName, "",
	        [this](std::string& error) -> std::unique_ptr<IAudioSource> {
		        if (fSound == nullptr)
			        error = "the desktop's sound is being played already";
		        return std::move(fSound);
	        }};
}

std::unique_ptr<IAudioOutput> CDesktopFollower::Output() const
{
	return std::make_unique<CLiveOutput>();
}

void CDesktopFollower::ServeTitle()
{
	std::lock_guard<std::mutex> lock(fServing);
	fServe(fTitles != nullptr ? fTitles->Title() : fFixedTitle);
}

int list_sound_sources()
{
	std::vector<CPulseMonitorSource::SourceEntry> sources;
	std::string error;
	if (!CPulseMonitorSource::ListSources(sources, error)) {
		fprintf(stderr, "glowbar-player: %s\n", terminal_text(error).c_str());
		return 1;
	}
	for (const CPulseMonitorSource::SourceEntry& source : sources)
		printf("%s\t%s\n", terminal_text(source.name).c_str(),
		       terminal_text(source.description).c_str());
	return 0;
}
