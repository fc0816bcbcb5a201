// glowbar-player: plays audio files or the demo track, shows their spectrum and title through
// a visualization add-on, and serves the player's FrontEnd messages.

#include "AudioOutput.h"
#include "DemoSource.h"
#include "Player.h"
#include "PlayerConsole.h"
#include "PlayerController.h"
#include "PlayerOptions.h"
#include "PlayerState.h"
#include "PlayerWindow.h"
#include "SoundFileSource.h"
#include "VisualizationAddOn.h"

#include <DesktopFollower.h>

#include <DisplaySize.h>
#include <FrontEndProtocol.h>
#include <FrontEndService.h>
#include <GlowbarSettings.h>
#include <GlowbarVersion.h>
#include <ModuleEmulator.h>
#include <ModulePicture.h>
#include <TerminalPicture.h>

#include <AppDefs.h>
#include <Application.h>
#include <DisplayMode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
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
	if (files.empty())
		tracks.push_back({"Glowbar demo", "", [](std::string&) -> std::unique_ptr<IAudioSource> {
			                  return std::make_unique<CDemoSource>();
		                  }});
	for (const std::string& file : files)
		tracks.push_back({file, file, [file](std::string& error) -> std::unique_ptr<IAudioSource> {
			                  return CSoundFileSource::Open(file, error);
		                  }});
	return tracks;
}

std::unique_ptr<CModuleEmulator> start_emulator(const player_options& options)
{
	int32 columns = options.lcdColumns;
	int32 rows = options.lcdRows;
	if (columns == 0) {
		// The module the add-on expects: the size in its settings.
		CGlowbarSettings settings;
		settings.Read();
		columns = settings.fDisplayWidth;
		rows = settings.fDisplayHeight;
		// The add-on draws up to 76 columns; a module that wide does not exist.
		if (columns > kMaxDisplayColumns || rows > kMaxDisplayRows) {
			fprintf(stderr,
			        "glowbar-player: the add-on's settings give a %dx%d LCD, but an emulated "
			        "one has " kDisplaySizeRule "; give --emulate-lcd=COLSxROWS\n",
			        columns, rows);
			return nullptr;
		}
	}
	auto emulator = std::make_unique<CModuleEmulator>(columns, rows);
	status_t status = emulator->InitCheck();
	if (status == B_OK)
		status = emulator->Publish(options.portName.c_str());
	if (status != B_OK) {
		fprintf(stderr, "glowbar-player: cannot start the emulated LCD '%s': %s\n",
		        options.portName.c_str(), publish_failure_text(status).c_str());
		return nullptr;
	}
	if (options.verbose)
		fprintf(stderr, "glowbar-player: emulated %dx%d LCD on %s (%s)\n",
		        emulator->Screen().Columns(), emulator->Screen().Rows(),
		        emulator->PublishedPath().c_str(), emulator->SlavePath().c_str());
	return emulator;
}

bool save_screen(const CModuleEmulator& emulator, const player_options& options)
{
	bool saved = true;
	if (!options.screenOut.empty()) {
		std::ofstream file(options.screenOut);
		file << emulator.RenderText();
		if (!file.flush()) {
			fprintf(stderr, "glowbar-player: cannot write '%s': %s\n", options.screenOut.c_str(),
			        strerror(errno));
			saved = false;
		}
	}
	if (!options.pngOut.empty()) {
		const CModuleScreen screen = emulator.Screen();
		int32 width, height;
		CModuleGeometry::SizeFor(screen.Columns(), screen.Rows(), kPngDotPitch, width, height);
		const status_t status = write_png(screen, options.pngOut.c_str(), width, height);
		if (status != B_OK) {
			fprintf(stderr, "glowbar-player: cannot write '%s': %s\n", options.pngOut.c_str(),
			        status_text(status));
			saved = false;
		}
	}
	return saved;
}

int run_player(const player_options& options)
{
	std::unique_ptr<CFrontEndService, service_quitter> service(new CFrontEndService);
	service->Run();
	CPlayerState state;

	std::unique_ptr<CDesktopFollower> desktop;
	if (options.followDesktop) {
		std::string error;
		desktop = CDesktopFollower::Open(
		    options.sourceName, options.mprisName, options.title,
		    [&service, &state, &options](const std::string& title) {
			    service->SetTitle(title.c_str());
			    state.SetTrack(title, -1, 1, 1);
			    if (options.verbose)
				    fprintf(stderr, "glowbar-player: the desktop plays '%s'\n", title.c_str());
		    },
		    error);
		if (desktop == nullptr) {
			fprintf(stderr, "glowbar-player: %s\n", error.c_str());
			return 1;
		}
	}
	CPlayerApp app(*service);
	if (app.InitCheck() != B_OK) {
		fprintf(stderr, "glowbar-player: cannot serve as the player '%s': %s\n",
		        KVAMP_APP_SIGNATURE, status_text(app.InitCheck()));
		return 1;
	}

	// The module must be there before the add-on opens its port in Init.
	std::unique_ptr<CModuleEmulator> emulator;
	if (options.emulateLcd && (emulator = start_emulator(options)) == nullptr)
		return 1;

	const std::string addOnPath =
	    options.addOnPath.empty() ? default_addon_path() : options.addOnPath;
	std::string error;
	std::unique_ptr<CVisualizationAddOn> addOn = CVisualizationAddOn::Load(addOnPath, error);
	if (addOn == nullptr) {
		fprintf(stderr, "glowbar-player: cannot load add-on '%s': %s\n", addOnPath.c_str(),
		        error.c_str());
		return 1;
	}
	if (options.verbose)
		fprintf(stderr, "glowbar-player: loaded add-on '%s' from %s\n", addOn->Name(),
		        addOnPath.c_str());
	addOn->Init();

	std::unique_ptr<IAudioOutput> output =
	    desktop != nullptr ? desktop->Output() : open_audio_output(options.mute, options.verbose);
	CPlayer::Options playing;
	playing.duration = options.duration;
	playing.title = options.title;
	playing.verbose = options.verbose;
	CPlayer player(
	    desktop != nullptr ? std::vector<CPlayer::Track>{desktop->Track()}
	                       : tracks_for(options.files),
	    *output, state, [&addOn](const VisAudioInfoStruct& frame) { addOn->Render(frame); },
	    [&service, &addOn, &desktop](const SongInfoStruct& song) {
		    if (desktop != nullptr)
			    desktop->ServeTitle();
		    else
			    service->SetTitle(song.title);
		    addOn->SongInfo(song);
	    },
	    playing);

	const bool displayExists =
	    glowbar_interface::current_display_mode() != glowbar_interface::display_mode::none;
	CPlayerController controller(player, *addOn, displayExists);
	// Only in the terminal's foreground: changing its modes from the background would stop us.
	const bool interactive =
	    isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
	CModuleEmulator* shown = emulator.get();
	CPlayerConsole console(
	    controller, state,
	    [shown](int32 width) {
		    return shown != nullptr ? render_terminal(shown->Screen(), width) : std::string();
	    },
	    interactive);
	if (console.Start() != B_OK) {
		fprintf(stderr, "glowbar-player: cannot watch the terminal and signals: %s\n",
		        strerror(errno));
		return 1;
	}

	// With a display the player shows its window as well; closing it quits the player.
	BMessenger window;
	if (glowbar_interface::current_display_mode() == glowbar_interface::display_mode::sdl) {
		CPlayerWindow* opened = new CPlayerWindow(controller, state, emulator.get());
		window = BMessenger(opened);
		opened->Show();
	}

	player.Start([] { be_app->PostMessage(B_QUIT_REQUESTED); });
	app.Run();

	player.Quit();
	player.Wait();
	CPlayerWindow::Close(window);
	console.Stop();
	controller.WaitForDialogs();

	// The last screen is taken before Cleanup clears the LCD.
	const bool saved = emulator == nullptr || save_screen(*emulator, options);
	// Deleting the plug-in writes its settings; its code goes only after that.
	addOn.reset();
	emulator.reset();

	if (!saved)
		return 1;
	if (console.Signalled())
		return 0;
	return player.PlayedCount() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
	player_options options;
	std::string error;
	if (!parse_player_options(argc, argv, options, error)) {
		fprintf(stderr, "glowbar-player: %s\n%s", error.c_str(), kPlayerUsage);
		return 2;
	}
	if (options.help) {
		fputs(kPlayerUsage, stdout);
		return 0;
	}
	if (options.version) {
		printf("glowbar-player %s\n", GLOWBAR_VERSION);
		return 0;
	}
	if (options.listSources)
		return list_sound_sources();
	// Before any thread starts, so that only the console receives them.
	block_stop_signals();
	return run_player(options);
}
