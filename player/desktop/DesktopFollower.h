#pragma once

#include <player/engine/AudioOutput.h>
#include <player/engine/Player.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CMprisFollower;

// What the desktop plays, as the player's one endless track: the sound of the sound server's
// monitor source, and the title of the media player that reports what it plays.
class CDesktopFollower
{
public:
	// Serves a title: to the FrontEnd service, to the views.
	using TitleHook = std::function<void(const std::string& title)>;

	// Connects to the sound server, then to the session bus unless a fixed title is given.
	// On failure says why in error ("no sound server: ...", "no session bus: ...").
	static std::unique_ptr<CDesktopFollower> Open(const std::string& sourceName,
	                                              const std::string& mprisName,
	                                              const std::string& fixedTitle, TitleHook serve,
	                                              std::string& error);
	~CDesktopFollower();

	// The track that plays the desktop's sound; it can be opened once.
	CPlayer::Track Track();
	// Nothing is played back: the desktop's own output would only hear itself again.
	std::unique_ptr<IAudioOutput> Output() const;
	// Serves the title that holds now; called again for each change.
	void ServeTitle();

private:
	CDesktopFollower(const std::string& fixedTitle, TitleHook serve);

	const std::string fFixedTitle;
	const TitleHook fServe;
	std::mutex fServing; // one title served at a time, so the last one served is the newest
	std::unique_ptr<IAudioSource> fSound; // until the track opens it
	std::string fSourceName;
	std::unique_ptr<CMprisFollower> fTitles;
};

// Writes the sound server's sources to standard output, a name and a description a line;
// the exit status for the player.
int list_sound_sources();
