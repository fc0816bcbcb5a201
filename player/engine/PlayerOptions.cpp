#include "PlayerOptions.h"

#include <cmdline/CommandLine.h>
#include <module/DisplaySize.h>

#include <getopt.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

const char* const kPlayerUsage =
    "usage: glowbar-player [OPTIONS] [FILE...]\n"
    "\n"
    "Plays the audio files in order (WAV, FLAC, Ogg Vorbis, MP3, ...), or without files a\n"
    "built-in demo track, and drives a visualization add-on with their spectrum and title.\n"
    "\n"
    "  --addon PATH             the add-on to load (default: vis_Glowbar.so beside the player,\n"
    "                           else in " GLOWBAR_INSTALLED_ADDON_FOLDER " from the player)\n"
    "  --emulate-lcd[=COLSxROWS]\n"
    "                           run an emulated LCD module in the player, published as the\n"
    "                           serial port the add-on opens; sized as given, else as the\n"
    "                           add-on's settings say\n"
    "  --port-name NAME         the emulated module's port name (default: serial1)\n"
    "  --duration SEC           stop after SEC seconds of playback\n"
    "  --title TEXT             serve TEXT as the song title\n"
    "  --screen-out FILE        write the emulated LCD's last screen to FILE as text\n"
    "  --png FILE               write a picture of the emulated LCD's last screen to FILE\n"
    "  --mute                   play silently; the clock runs on the system's time\n"
    "  --follow-desktop         play nothing: show what the desktop plays, its sound from the\n"
    "                           sound server's monitor source (always silent), its title\n"
    "                           (\"Artist - Title\") from the media player that reports it on\n"
    "                           the session bus (MPRIS): the one playing, else the one used last\n"
    "  --source NAME            with --follow-desktop, record this source instead of the\n"
    "                           monitor of the default output\n"
    "  --list-sources           list the sound server's sources and exit\n"
    "  --mpris NAME             with --follow-desktop, take the title from this player only\n"
    "                           (the end of its bus name: vlc for org.mpris.MediaPlayer2.vlc)\n"
    "  --verbose                say more about what happens, on stderr\n"
    "  --help                   this text\n"
    "  --version                the player's version\n"
    "\n"
    "Keys in a terminal: space pause, n next track, p the add-on's preferences (with a\n"
    "display), a its About box, q quit.\n";

namespace {

enum
{
	kAddOn = 1000,
	kEmulateLcd,
	kPortName,
	kDuration,
	kTitle,
	kScreenOut,
	kPng,
	kMute,
	kFollowDesktop,
	kSource,
	kListSources,
	kMpris,
	kVerbose,
	kVersion,
};

// "--emulate-lcd 40x4": the size given apart, where it would be taken for a file.
const char* size_given_apart(int argc, char** argv)
{
	for (int i = 1; i + 1 < argc && strcmp(argv[i], "--") != 0; i++) {
		int32 columns, rows;
		if (strcmp(argv[i], "--emulate-lcd") == 0 && parse_display_size(argv[i + 1], columns, rows))
			return argv[i + 1];
	}
	return nullptr;
}

} // namespace

bool parse_player_options(int argc, char** argv, player_options& options, std::string& error)
{
	static const struct option kOptions[] = {
	    {"addon", required_argument, nullptr, kAddOn},
	    {"emulate-lcd", optional_argument, nullptr, kEmulateLcd},
	    {"port-name", required_argument, nullptr, kPortName},
	    {"duration", required_argument, nullptr, kDuration},
	    {"title", required_argument, nullptr, kTitle},
	    {"screen-out", required_argument, nullptr, kScreenOut},
	    {"png", required_argument, nullptr, kPng},
	    {"mute", no_argument, nullptr, kMute},
	    {"follow-desktop", no_argument, nullptr, kFollowDesktop},
	    {"source", required_argument, nullptr, kSource},
	    {"list-sources", no_argument, nullptr, kListSources},
	    {"mpris", required_argument, nullptr, kMpris},
	    {"verbose", no_argument, nullptr, kVerbose},
	    {"help", no_argument, nullptr, 'h'},
	    {"version", no_argument, nullptr, kVersion},
	    {nullptr, 0, nullptr, 0},
	};
	if (const char* size = size_given_apart(argc, argv)) {
		error = std::string("--emulate-lcd takes its size after '=': write --emulate-lcd=") + size;
		return false;
	}
	opterr = 0;
	optind = 1;
	int option;
	while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
		if (value_left_out(argv, optind, optarg, error))
			return false;
		switch (option) {
		case kAddOn:
			options.addOnPath = optarg;
			break;
		case kEmulateLcd:
			options.emulateLcd = true;
			if (optarg != nullptr &&
			    !parse_display_size(optarg, options.lcdColumns, options.lcdRows)) {
				error = "--emulate-lcd takes a size of " kDisplaySizeRule ", like 20x2";
				return false;
			}
			break;
		case kPortName:
			if (optarg[0] == '\0') {
				error = "--port-name needs a name";
				return false;
			}
			options.portName = optarg;
			break;
		case kDuration: {
			char* end;
			const double seconds = strtod(optarg, &end);
			if (end == optarg || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
			    seconds > 1e9) {
				error = "--duration takes a number of seconds above 0";
				return false;
			}
			options.duration = bigtime_t(seconds * 1e6);
			break;
		}
		case kTitle:
			options.title = optarg;
			break;
		case kScreenOut:
			options.screenOut = optarg;
			break;
		case kPng:
			options.pngOut = optarg;
			break;
		case kMute:
			options.mute = true;
			break;
		case kFollowDesktop:
			options.followDesktop = true;
			break;
		case kSource:
		case kMpris:
			if (optarg[0] == '\0') {
				error = std::string(option == kSource ? "--source" : "--mpris") + " needs a name";
				return false;
			}
			(option == kSource ? options.sourceName : options.mprisName) = optarg;
			break;
		case kListSources:
			options.listSources = true;
			break;
		case kVerbose:
			options.verbose = true;
			break;
		case 'h':
			options.help = true;
			break;
		case kVersion:
			options.version = true;
			break;
		default:
			if (optopt != 0 && optopt < kAddOn)
				error = std::string("unknown option '-") + char(optopt) + "'";
			else if (optopt >= kAddOn)
				error = std::string("option '") + argv[optind - 1] + "' needs a value";
			else
				error = std::string("unknown option '") + argv[optind - 1] + "'";
			return false;
		}
	}
	for (int i = optind; i < argc; i++)
		options.files.push_back(argv[i]);
	if ((!options.screenOut.empty() || !options.pngOut.empty()) && !options.emulateLcd) {
		error = "--screen-out and --png need --emulate-lcd";
		return false;
	}
	if ((!options.sourceName.empty() || !options.mprisName.empty()) && !options.followDesktop) {
		error = "--source and --mpris need --follow-desktop";
		return false;
	}
	if (options.followDesktop && !options.files.empty()) {
		error = "--follow-desktop plays no files";
		return false;
	}
	return true;
}
