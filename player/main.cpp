// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-player: plays audio files or the demo track, shows their spectrum and title through
// a visualization add-on, and serves the player's FrontEnd messages.

#include <player/engine/AudioOutput.h>
#include <player/engine/DemoSource.h>
#include <player/engine/EmulatedLcd.h>
#include <player/engine/Player.h>
#include <player/engine/PlayerConsole.h>
#include <player/engine/PlayerController.h>
#include <player/engine/PlayerOptions.h>
#include <player/engine/PlayerSignals.h>
#include <player/engine/PlayerState.h>
#include <player/engine/SoundFileSource.h>
#include <player/engine/TrackList.h>
#include <player/engine/VisualizationAddOn.h>
#include <player/engine/WindowCloser.h>
#include <player/window/PlayerWindow.h>

#include <player/capture/PcmFormat.h>
#include <player/desktop/DesktopFollower.h>
#include <player/desktop/LiveSound.h>
#include <player/mpd/MpdFollower.h>

#include <cmdline/CommandLine.h>
#include <mtxorb/ModuleEmulator.h>
#include <mtxorb/ModulePicture.h>
#include <mtxorb/OutputFile.h>
#include <mtxorb/TerminalPicture.h>
#include <player/frontend/FrontEndService.h>
#include <player/sdk/FrontEndProtocol.h>

#include <AppDefs.h>
#include <Application.h>
#include <DisplayMode.h>
#include <TerminalText.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

// Dots four pixels apart: a 20x2 module makes a picture of about 500 by 130 pixels.
constexpr double kPngDotPitch = 4.0;

// The application add-ons find by the player's signature: it hands their FrontEnd
// registrations to the service, which answers everything after that itself.
class CPlayerApp : public BApplication
{
public:
	explicit CPlayerApp(CFrontEndService& service)
	    : BApplication(KVAMP_APP_SIGNATURE), fService(service)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == MSG_FRONTEND_REGISTER)
			fService.AnswerRegistration(message);
		else
			BApplication::MessageReceived(message);
	}

private:
	CFrontEndService& fService;
};

// The service's loop deletes it when it quits.
struct service_quitter
{
	void operator()(CFrontEndService* service) const
	{
		service->LockLooper();
		service->Quit();
	}
};

std::vector<CPlayer::Track> tracks_for(const std::vector<std::string>& files)
{
	std::vector<CPlayer::Track> tracks;
	// The demo is something to watch: it plays until the user quits.
	if (files.empty())
		tracks.push_back({"Glowbar demo", "",
		                  [](std::string&) -> std::unique_ptr<IAudioSource> {
			                  return std::make_unique<CDemoSource>();
		                  },
		                  true});
	for (const std::string& file : files)
		tracks.push_back({file, file, [file](std::string& error) -> std::unique_ptr<IAudioSource> {
			                  return CSoundFileSource::Open(file, error);
		                  }});
	return tracks;
}

bool save_screen(const CModuleEmulator& emulator, const player_options& options)
{
	bool saved = true;
	if (!options.screenOut.empty()) {
		const status_t status = write_output_file(options.screenOut.c_str(), emulator.RenderText());
		if (status != B_OK) {
			fprintf(stderr, "glowbar-player: cannot write '%s': %s\n",
			        terminal_text(options.screenOut).c_str(), status_text(status));
			saved = false;
		}
	}
	if (!options.pngOut.empty()) {
		const CModuleScreen screen = emulator.Screen();
		int32 width, height;
		CModuleGeometry::SizeFor(screen.Columns(), screen.Rows(), kPngDotPitch, width, height);
		const status_t status = write_png(screen, options.pngOut.c_str(), width, height);
		if (status != B_OK) {
			fprintf(stderr, "glowbar-player: cannot write '%s': %s\n",
			        terminal_text(options.pngOut).c_str(), status_text(status));
			saved = false;
		}
	}
	return saved;
}

// "PATH[:RATE:BITS:CHANNELS]": the format follows the last '/' and the first ':' after it.
bool parse_fifo(const std::string& text, CLiveSound::Choice& choice, std::string& error)
{
	const size_t slash = text.rfind('/');
	const size_t colon = text.find(':', slash == std::string::npos ? 0 : slash);
	choice.fifoPath = text.substr(0, colon);
	if (colon == std::string::npos)
		return true;
	if (parse_pcm_format(text.substr(colon + 1), choice.fifoFormat, error))
		return true;
	error = "--fifo takes PATH[:FORMAT]; " + error;
	return false;
}

// One run of the player in its steps: the services an add-on finds, the emulated module, the
// add-on, playing, and one way to end whatever ends the run (its window closed, the last track
// over, q, a signal).
class CPlayerRun
{
public:
	CPlayerRun(const player_options& options, const CLiveSound::Choice& sound)
	    : fOptions(options), fSoundChoice(sound)
	{
	}

	int Run();
	// Ends the run from any thread, in whatever step it is: a signal came.
	void Stop();
	// From any thread: the terminal's size changed.
	void Redraw();

private:
	bool StartServices();
	bool StartFollowing();
	// Serves the title of what is followed, from any thread.
	void ServeTitle(const std::string& title, const char* source);
	// MPD's state, from its follower's thread.
	void MpdChanged(const std::string& title, CMpdFollower::State state);
	bool LoadAddOn();
	void Play();
	// Closes the add-on's windows, cleans it up and deletes it; returns the exit code.
	int End();

	const player_options& fOptions;
	std::vector<std::string> fFiles; // the files the arguments name, in playing order
	const CLiveSound::Choice fSoundChoice;
	std::atomic<bool> fStopped = false;
	std::atomic<bool> fFailed = false; // the run ends with status 1
	// Keeps closing the add-on's windows and alerts from the moment the run ends.
	CWindowCloser fCloser;

	std::mutex fLock;
	BMessenger fAppMessenger;     // guarded by fLock; invalid until the application exists
	bool fConsoleRunning = false; // guarded by fLock
	bool fFollowedPaused = false; // guarded by fLock; what the followed player does
	CPlayer* fPlaying = nullptr;  // guarded by fLock; told fFollowedPaused once it plays

	std::unique_ptr<CFrontEndService, service_quitter> fService;
	CPlayerState fState;
	std::unique_ptr<CLiveSound> fLive;
	std::unique_ptr<CDesktopFollower> fDesktop;
	std::unique_ptr<CMpdFollower> fMpd;
	std::unique_ptr<CPlayerApp> fApp;
	std::unique_ptr<CEmulatedLcd> fLcd;
	CModuleEmulator* fEmulator = nullptr; // fLcd's module, while there is one
	std::unique_ptr<CVisualizationAddOn> fAddOn;
	std::unique_ptr<IAudioOutput> fOutput;
	std::unique_ptr<CPlayer> fPlayer;
	std::unique_ptr<CPlayerController> fController;
	std::unique_ptr<CPlayerConsole> fConsole;
	BMessenger fWindow;
};

int CPlayerRun::Run()
{
	// Folders and playlists as the files they name, before anything starts.
	std::vector<std::string> problems;
	fFiles = expand_track_arguments(fOptions.files, problems);
	for (const std::string& problem : problems)
		fprintf(stderr, "glowbar-player: %s\n", terminal_text(problem).c_str());
	if (!fOptions.files.empty() && fFiles.empty()) {
		fprintf(stderr, "glowbar-player: nothing to play\n");
		return 1;
	}
	if (!StartServices())
		return 1;
	// The module must be there before the add-on opens its port in Init.
	if (fOptions.emulateLcd) {
		if ((fLcd = CEmulatedLcd::Start(fOptions)) == nullptr)
			return 1;
		fEmulator = &fLcd->Module();
	}
	if (!LoadAddOn())
		return 1;
	// A signal during Init (its device alert up, say) ends the run before it plays.
	if (!fStopped)
		Play();
	return End();
}

void CPlayerRun::Stop()
{
	fStopped = true;
	fCloser.Start();
	std::lock_guard lock(fLock);
	if (fAppMessenger.IsValid())
		fAppMessenger.SendMessage(B_QUIT_REQUESTED);
}

void CPlayerRun::Redraw()
{
	std::lock_guard lock(fLock);
	if (fConsoleRunning)
		fConsole->Redraw();
}

bool CPlayerRun::StartServices()
{
	fService.reset(new CFrontEndService);
	fService->Run();
	if ((fOptions.followDesktop || fOptions.followMpd) && !StartFollowing())
		return false;
	fApp = std::make_unique<CPlayerApp>(*fService);
	if (fApp->InitCheck() != B_OK) {
		fprintf(stderr, "glowbar-player: cannot serve as the player '%s': %s\n",
		        KVAMP_APP_SIGNATURE, status_text(fApp->InitCheck()));
		return false;
	}
	// A signal from now on quits the application's loop, also before it runs.
	std::lock_guard lock(fLock);
	fAppMessenger = BMessenger(fApp.get());
	return true;
}

bool CPlayerRun::StartFollowing()
{
	std::string error;
	fLive = CLiveSound::Open(fSoundChoice, error);
	if (fLive == nullptr) {
		fprintf(stderr, "glowbar-player: %s\n", terminal_text(error).c_str());
		return false;
	}
	if (fOptions.verbose)
		fprintf(stderr, "glowbar-player: following the sound from %s\n",
		        terminal_text(fLive->Name()).c_str());
	if (fOptions.followMpd) {
		fMpd = std::make_unique<CMpdFollower>(
		    fOptions.mpdAddress,
		    [this](const std::string& title, CMpdFollower::State state) {
			    MpdChanged(title, state);
		    },
		    [this](const std::string& reason) {
			    fprintf(stderr, "glowbar-player: %s\n", terminal_text(reason).c_str());
			    fFailed = true;
			    Stop();
		    });
		fMpd->Start();
		return true;
	}
	// Without a session bus (a box without a desktop, a bus that went) the sound is enough.
	fDesktop = CDesktopFollower::Open(
	    fOptions.mprisName, fOptions.title,
	    [this](const std::string& title) { ServeTitle(title, "the desktop"); });
	return true;
}

void CPlayerRun::ServeTitle(const std::string& title, const char* source)
{
	fService->SetTitle(title.c_str());
	fState.SetTrack(title, -1, 1, 1);
	if (fOptions.verbose) {
		if (title.empty())
			fprintf(stderr, "glowbar-player: %s shows no title\n", source);
		else
			fprintf(stderr, "glowbar-player: %s plays '%s'\n", source,
			        terminal_text(title).c_str());
	}
}

void CPlayerRun::MpdChanged(const std::string& title, CMpdFollower::State state)
{
	ServeTitle(fOptions.title.empty() ? title : fOptions.title, "MPD");
	// Paused or stopped, the bars fall as in the player's own pause; with MPD away nothing says
	// the sound is not to be shown.
	const bool paused =
	    state == CMpdFollower::State::Paused || state == CMpdFollower::State::Stopped;
	std::lock_guard lock(fLock);
	fFollowedPaused = paused;
	if (fPlaying != nullptr)
		fPlaying->SetPaused(paused);
}

bool CPlayerRun::LoadAddOn()
{
	const std::string path = fOptions.addOnPath.empty() ? default_addon_path() : fOptions.addOnPath;
	std::string error;
	fAddOn = CVisualizationAddOn::Load(path, error);
	if (fAddOn == nullptr) {
		fprintf(stderr, "glowbar-player: cannot load add-on '%s': %s\n",
		        terminal_text(path).c_str(), terminal_text(error).c_str());
		return false;
	}
	if (fOptions.verbose)
		fprintf(stderr, "glowbar-player: loaded add-on '%s' from %s\n",
		        terminal_text(fAddOn->Name()).c_str(), terminal_text(path).c_str());
	fAddOn->Init();
	return true;
}

void CPlayerRun::Play()
{
	fOutput =
	    fLive != nullptr ? fLive->Output() : open_audio_output(fOptions.mute, fOptions.verbose);
	CPlayer::Options playing;
	playing.duration = fOptions.duration;
	playing.title = fOptions.title;
	playing.verbose = fOptions.verbose;
	playing.gainDb = fOptions.gainDb;
	fPlayer = std::make_unique<CPlayer>(
	    fLive != nullptr ? std::vector<CPlayer::Track>{fLive->Track()} : tracks_for(fFiles),
	    *fOutput, fState, [this](const VisAudioInfoStruct& frame) { fAddOn->Render(frame); },
	    [this](const SongInfoStruct& song) {
		    if (fDesktop != nullptr)
			    fDesktop->ServeTitle();
		    else if (fMpd != nullptr)
			    MpdChanged(fMpd->Title(), fMpd->PlayState());
		    else
			    fService->SetTitle(song.title);
		    fAddOn->SongInfo(song);
	    },
	    playing);

	const glowbar_interface::display_mode display = glowbar_interface::current_display_mode();
	fController = std::make_unique<CPlayerController>(
	    *fPlayer, *fAddOn, display != glowbar_interface::display_mode::none);
	// Only in the terminal's foreground: changing its modes from the background would stop us.
	const bool interactive =
	    isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
	CModuleEmulator* shown = fEmulator;
	fConsole = std::make_unique<CPlayerConsole>(
	    *fController, fState,
	    [shown](int32 width) {
		    return shown != nullptr ? render_terminal(shown->Screen(), width) : std::string();
	    },
	    interactive);
	if (fConsole->Start() != B_OK) {
		fprintf(stderr, "glowbar-player: cannot watch the terminal: %s\n", strerror(errno));
		return;
	}
	{
		std::lock_guard lock(fLock);
		fConsoleRunning = true;
	}

	// With a display the player shows its window as well; closing it quits the player.
	if (display == glowbar_interface::display_mode::sdl) {
		CPlayerWindow* opened = NULL;
		fWindow = fCloser.Keep([&] {
			opened = new CPlayerWindow(*fController, fState, fEmulator);
			return BMessenger(opened);
		});
		opened->Show();
	}

	{
		std::lock_guard lock(fLock);
		fPlaying = fPlayer.get();
		fPlaying->SetPaused(fFollowedPaused);
	}
	fPlayer->Start([] { be_app->PostMessage(B_QUIT_REQUESTED); });
	fApp->Run();
}

int CPlayerRun::End()
{
	fCloser.Start();
	if (fPlayer != nullptr) {
		fPlayer->Quit();
		fPlayer->Wait();
	}
	// MPD's news no longer reaches the player, nor the service after the run.
	fMpd.reset();
	CPlayerWindow::Close(fWindow);
	{
		std::lock_guard lock(fLock);
		fConsoleRunning = false;
	}
	if (fConsole != nullptr)
		fConsole->Stop();
	if (fController != nullptr)
		fController->WaitForDialogs();

	// The last screen is taken before Cleanup clears the LCD.
	const bool saved = fEmulator == nullptr || save_screen(*fEmulator, fOptions);
	fAddOn->Cleanup();
	// Deleting the plug-in writes its settings; its code goes only after that.
	fAddOn.reset();
	fCloser.Stop();
	fEmulator = nullptr;
	fLcd.reset();

	const std::vector<std::string> closed = fCloser.Closed();
	if (!closed.empty()) {
		std::string titles;
		for (const std::string& title : closed)
			titles += (titles.empty() ? "\"" : ", \"") + terminal_text(title) + "\"";
		fprintf(stderr, "glowbar-player: closed the add-on's %s %s\n",
		        closed.size() == 1 ? "window" : "windows", titles.c_str());
	}

	if (!saved || fFailed)
		return 1;
	if (fStopped)
		return 0;
	return fPlayer != nullptr && fPlayer->PlayedCount() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
	player_options options;
	std::string error;
	if (!parse_player_options(argc, argv, options, error))
		return usage_error("glowbar-player", error);
	if (options.help) {
		fputs(kPlayerUsage, stdout);
		return 0;
	}
	if (options.version)
		return print_version("glowbar-player");
	if (options.listSources)
		return list_sound_sources();

	// The files written at the end, so that a run is not spent on a file that cannot be.
	for (const std::string* output : {&options.screenOut, &options.pngOut})
		if (!output->empty() && !check_output_file("glowbar-player", *output))
			return 1;

	CLiveSound::Choice sound;
	sound.alsaDevice = options.alsaDevice;
	sound.serverSource = options.sourceName;
	if (!options.fifo.empty() && !parse_fifo(options.fifo, sound, error))
		return usage_error("glowbar-player", error);

	// Before any thread starts, so that every thread leaves the signals to it.
	CPlayerSignals signals;
	CPlayerRun run(options, sound);
	if (signals.Start([&run](int) { run.Stop(); }, [&run] { run.Redraw(); }) != B_OK) {
		fprintf(stderr, "glowbar-player: cannot watch for signals: %s\n", strerror(errno));
		return 1;
	}
	const int status = run.Run();
	signals.Stop();
	return status;
}
