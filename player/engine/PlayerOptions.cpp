// SPDX-License-Identifier: GPL-2.0-or-later

#include "PlayerOptions.h"

#include <cmdline/OptionParser.h>
#include <module/DisplaySize.h>

#include <cstdlib>
#include <cstring>

// Holds the help text and turns argv into a player_options. Parsing goes in three steps: a scan
// for a display size written as a separate word, the option parser, which fills the caller's
// struct through rules bound to its fields, and checks that refuse combinations which don't fit
// together. The first mistake found ends the work with false and a message in error. The help text
// is separate from the parser's table, so an option added to one doesn't appear in the other.
const char* const kPlayerUsage =
    "usage: glowbar-player [OPTIONS] [FILE...]\n"
    "\n"
    "Plays the audio files in order (WAV, FLAC, Ogg Vorbis, MP3, ...), a folder's sound files\n"
    "in name order, a playlist's (.m3u, .m3u8) entries, or without files a built-in demo\n"
    "track, and drives a visualization add-on with their spectrum and title.\n"
    "\n"
    "  --addon PATH             the add-on to load (default: vis_Glowbar.so beside the player,\n"
    "                           else in " GLOWBAR_INSTALLED_ADDON_FOLDER " from the player)\n"
    "  --emulate-lcd[=COLSxROWS]\n"
    "                           run an emulated LCD module in the player: the add-on draws\n"
    "                           on it whatever port it has saved, and the saved port stays;\n"
    "                           sized as given, else as the add-on's settings say, following\n"
    "                           them when they change\n"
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
    "  --list-sources           list the sound server's sources (without one, ALSA's capture\n"
    "                           PCMs) and exit\n"
    "  --mpris NAME             with --follow-desktop, take the title from this player only\n"
    "                           (the end of its bus name: vlc for org.mpris.MediaPlayer2.vlc)\n"
    "  --follow-mpd[=HOST[:PORT]]\n"
    "                           play nothing: show what MPD plays, its title (\"Artist - Title\")\n"
    "                           and state from MPD's protocol, its sound from --fifo or --alsa,\n"
    "                           else the sound server's monitor source; HOST as mpc takes it\n"
    "                           (PASSWORD@HOST, a socket path, @ABSTRACT), else MPD_HOST and\n"
    "                           MPD_PORT, else localhost:6600\n"
    "  --fifo PATH[:FORMAT]     with --follow-desktop or --follow-mpd, the sound as raw PCM\n"
    "                           from the named pipe PATH, as MPD's fifo output writes it;\n"
    "                           FORMAT is RATE:BITS:CHANNELS (default 44100:16:2), BITS 16,\n"
    "                           24 (in 32), 32 or f (float), little-endian, interleaved\n"
    "  --alsa DEVICE            with --follow-desktop or --follow-mpd, the sound from this ALSA\n"
    "                           capture PCM (hw:Loopback,1,0, a dsnoop, a line-in)\n"
    "  --gain DB                a fixed gain: with 0 a full-scale tone fills its bar, with 20 one\n"
    "                           at -20 dBFS; without it the gain follows the sound (it rises\n"
    "                           fast at first, then comes down quickly and goes up slowly)\n"
    "  --verbose                say more about what happens, on stderr\n"
    "  --help                   this text\n"
    "  --version                the player's version\n"
    "\n"
    "Keys in a terminal: space pause, b the track before, n next track, p the add-on's\n"
    "preferences (with a display), a its About box, q quit.\n";

namespace {

// "--emulate-lcd 40x4": the size given apart, where it would be taken for a file.
const char* size_given_apart(int argc, char** argv)
{
	// The bound keeps argv[i + 1] inside the arguments, and the scan ends at "--", so in "--
	// --emulate-lcd 40x4" both words are left alone.
	for (int i = 1; i + 1 < argc && strcmp(argv[i], "--") != 0; i++) {
		int32 columns, rows;
		// Only the form of the next word matters here; the parsed numbers are dropped.
		// "--emulate-lcd song.wav" passes, as a bare option followed by a file, and
		// "--emulate-lcd=40x4" doesn't match the comparison at all.
		if (strcmp(argv[i], "--emulate-lcd") == 0 && parse_display_size(argv[i + 1], columns, rows))
			return argv[i + 1];
	}
	return nullptr;
}

// A gain in dB, as strtod reads it, within what the levels can make sense of.
option_rule gain_rule(std::optional<float>& gainDb)
{
	return {"a number of dB from -40 to 80", [&gainDb](const char* text, std::string&) {
		        char* end;
		        const double db = strtod(text, &end);
		        // The whole text must be a number: empty text leaves end at text, and "20dB"
		        // leaves it at the 'd'. The range is tested in negated form because NaN, which
		        // strtod accepts, fails both comparisons and is refused with the infinities.
		        if (end == text || *end != '\0' || !(db >= -40.0 && db <= 80.0))
			        return false;
		        // Setting the optional is what chooses a fixed gain, so "--gain 0" differs from no
		        // --gain, which leaves it empty and the gain automatic.
		        gainDb = float(db);
		        return true;
	        }};
}

} // namespace

bool parse_player_options(int argc, char** argv, player_options& options, std::string& error)
{
	// Has to come before the parser, for which "--emulate-lcd 40x4" is no mistake. The message
	// repeats the user's own size: write --emulate-lcd=40x4.
	if (const char* size = size_given_apart(argc, argv)) {
		error = std::string("--emulate-lcd takes its size after '=': write --emulate-lcd=") + size;
		return false;
	}
	constexpr const char* kNeedsName = "{option} needs a name";
	COptionParser line;
	// The rules write into options by reference, so it is already changed when a check further
	// down returns false; its contents count only after true.
	line.Text("addon", options.addOnPath)
	    .OptionalValue("emulate-lcd", options.emulateLcd,
	                   display_size_rule(options.lcdColumns, options.lcdRows),
	                   "{option} takes a size of " kDisplaySizeRule ", like 20x2")
	    .Value("port-name", name_rule(options.portName), kNeedsName)
	    .Value("duration", seconds_rule(options.duration))
	    .Text("title", options.title)
	    .Text("screen-out", options.screenOut)
	    .Text("png", options.pngOut)
	    .Flag("mute", options.mute)
	    .Flag("follow-desktop", options.followDesktop)
	    .Value("source", name_rule(options.sourceName), kNeedsName)
	    .Flag("list-sources", options.listSources)
	    .Value("mpris", name_rule(options.mprisName), kNeedsName)
	    .OptionalValue("follow-mpd", options.followMpd, name_rule(options.mpdAddress),
	                   "{option}= needs an address, or leave out the '='")
	    .Value("fifo", name_rule(options.fifo), "{option} needs a path")
	    .Value("alsa", name_rule(options.alsaDevice), "{option} needs a device")
	    .Value("gain", gain_rule(options.gainDb))
	    .Flag("verbose", options.verbose)
	    .Flag("help", options.help)
	    .Letter('h')
	    .Flag("version", options.version);
	if (!line.Parse(argc, argv, error))
		return false;
	for (int i = line.Rest(); i < argc; i++)
		options.files.push_back(argv[i]);
	// The combinations are checked once the whole line has been read, so the order of the options
	// doesn't matter: --png may stand before --emulate-lcd. An empty string counts as an option
	// not given.
	if ((!options.screenOut.empty() || !options.pngOut.empty()) && !options.emulateLcd) {
		error = "--screen-out and --png need --emulate-lcd";
		return false;
	}
	// --follow-mpd isn't enough for these two: "--follow-mpd --mpris vlc" ends here.
	if ((!options.sourceName.empty() || !options.mprisName.empty()) && !options.followDesktop) {
		error = "--source and --mpris need --follow-desktop";
		return false;
	}
	if (options.followDesktop && options.followMpd) {
		error = "--follow-desktop and --follow-mpd follow one thing each; give one";
		return false;
	}
	// Both follow options together were refused above, so exactly one is set here and the message
	// names the one the user gave.
	if ((options.followDesktop || options.followMpd) && !options.files.empty()) {
		error = std::string(options.followDesktop ? "--follow-desktop" : "--follow-mpd") +
		        " plays no files";
		return false;
	}
	// Either follow option will do, unlike for --source and --mpris.
	if ((!options.fifo.empty() || !options.alsaDevice.empty()) && !options.followDesktop &&
	    !options.followMpd) {
		error = "--fifo and --alsa need --follow-desktop or --follow-mpd";
		return false;
	}
	if (!options.fifo.empty() && !options.alsaDevice.empty()) {
		error = "the sound comes from one place: give --fifo or --alsa";
		return false;
	}
	// --source has already been tied to --follow-desktop, so this catches a line such as
	// "--follow-desktop --source NAME --fifo PATH", which would name two places for the sound.
	if (!options.sourceName.empty() && (!options.fifo.empty() || !options.alsaDevice.empty())) {
		error = "--source names a sound server's source; --fifo and --alsa need none";
		return false;
	}
	return true;
}
