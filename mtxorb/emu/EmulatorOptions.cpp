#include "EmulatorOptions.h"

#include <cmdline/CommandLine.h>
#include <module/DisplaySize.h>
#include <mtxorb/ModulePicture.h>

#include <cerrno>
#include <cstdlib>
#include <getopt.h>

const char* const kUsage =
    "usage: mtxorb-emu [OPTIONS]\n"
    "A software Matrix Orbital character LCD on a pseudo-terminal.\n"
    "\n"
    "  --name NAME        publish the port as NAME in the ports folder\n"
    "  --size COLSxROWS   module size, " kDisplaySizeRule " (default 20x2)\n"
    "  --baud N           the port's initial speed (default 19200)\n"
    "  --model FAMILY     lcd, lkd, vfd or vkd (as LCDd's Type; default lcd): keypad\n"
    "                     models (lkd, vkd) take an output number after FE 56/FE 57\n"
    "                     and know the keypad commands, VFDs (vfd, vkd) FE 59\n"
    "  --show             draw the module live in this terminal\n"
    "  --capture FILE     write every byte that leaves the line to FILE\n"
    "  --capture-timed FILE  write each burst that leaves the line to FILE, a line\n"
    "                     each: when its first and last byte left (seconds since\n"
    "                     the start), then its bytes in hex\n"
    "  --screen FILE      write the screen as text, on exit and on SIGUSR1: a UTF-8\n"
    "                     character a cell, custom characters 0-7 as ⓪①②③④⑤⑥⑦, codes\n"
    "                     the font leaves empty as ▯\n"
    "  --png FILE         write the screen as a picture, on exit and on SIGUSR1\n"
    "  --png-size WxH     the picture's size in pixels\n"
    "  --stats FILE       write the counts as JSON on exit: bytes, commands, unknown,\n"
    "                     out_of_range, cut, flushed_bytes, frames (Glowbar's bar\n"
    "                     frames), screen_updates (bursts of bytes, ten character\n"
    "                     times apart at most, that changed the screen), seconds\n"
    "                     (first to last byte that left the line) and the rates\n"
    "                     over that span\n"
    "  --duration SEC     end after SEC seconds (default: on SIGINT, SIGTERM or\n"
    "                     SIGHUP)\n"
    "  --help             this text\n"
    "  --version          the program's version\n";

namespace {

constexpr long kMaxBitsPerSecond = 4000000;

bool parse_int(const char* text, char** end, long& value)
{
	errno = 0;
	value = strtol(text, end, 10);
	return errno == 0 && *end != text;
}

} // namespace

bool parse_options(int argc, char** argv, emulator_options& options, std::string& error)
{
	enum
	{
		kName = 1,
		kSize,
		kBaud,
		kModel,
		kShow,
		kCapture,
		kCaptureTimed,
		kScreen,
		kPng,
		kPngSize,
		kStats,
		kDuration,
		kHelp,
		kVersion
	};
	static const option kOptions[] = {
	    {"name", required_argument, nullptr, kName},
	    {"size", required_argument, nullptr, kSize},
	    {"baud", required_argument, nullptr, kBaud},
	    {"model", required_argument, nullptr, kModel},
	    {"show", no_argument, nullptr, kShow},
	    {"capture", required_argument, nullptr, kCapture},
	    {"capture-timed", required_argument, nullptr, kCaptureTimed},
	    {"screen", required_argument, nullptr, kScreen},
	    {"png", required_argument, nullptr, kPng},
	    {"png-size", required_argument, nullptr, kPngSize},
	    {"stats", required_argument, nullptr, kStats},
	    {"duration", required_argument, nullptr, kDuration},
	    {"help", no_argument, nullptr, kHelp},
	    {"version", no_argument, nullptr, kVersion},
	    {nullptr, 0, nullptr, 0},
	};
	opterr = 0;
	optind = 1;
	int choice;
	while ((choice = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
		if (value_left_out(argv, optind, optarg, error))
			return false;
		std::string value = optarg != nullptr ? optarg : "";
		long first;
		char* end;
		switch (choice) {
		case kName:
			options.name = value;
			break;
		case kSize:
			if (!parse_display_size(optarg, options.columns, options.rows)) {
				error = "--size takes COLSxROWS, " kDisplaySizeRule ", not '" + value + "'";
				return false;
			}
			break;
		case kBaud:
			if (!parse_int(optarg, &end, first) || *end != '\0' || first < 50 ||
			    first > kMaxBitsPerSecond) {
				error = "--baud takes bits per second from 50 to 4000000, not '" + value + "'";
				return false;
			}
			options.bitsPerSecond = int32(first);
			break;
		case kModel: {
			const std::optional<ModuleModel> model = module_model_named(value);
			if (!model) {
				error = "--model takes lcd, lkd, vfd or vkd, not '" + value + "'";
				return false;
			}
			options.model = *model;
			break;
		}
		case kShow:
			options.show = true;
			break;
		case kCapture:
			options.capture = value;
			break;
		case kCaptureTimed:
			options.captureTimed = value;
			break;
		case kScreen:
			options.screen = value;
			break;
		case kPng:
			options.png = value;
			break;
		case kPngSize:
			if (!parse_size(optarg, kMaxPictureSide, kMaxPictureSide, options.pngWidth,
			                options.pngHeight)) {
				error = "--png-size takes WIDTHxHEIGHT in pixels, not '" + value + "'";
				return false;
			}
			break;
		case kStats:
			options.stats = value;
			break;
		case kDuration:
			errno = 0;
			options.duration = strtod(optarg, &end);
			if (errno != 0 || end == optarg || *end != '\0' || !(options.duration > 0)) {
				error = "--duration takes a number of seconds above 0, not '" + value + "'";
				return false;
			}
			break;
		case kHelp:
			options.help = true;
			break;
		case kVersion:
			options.version = true;
			break;
		default:
			error = std::string("unknown or incomplete option '") + argv[optind - 1] + "'";
			return false;
		}
	}
	if (optind < argc) {
		error = std::string("unexpected argument '") + argv[optind] + "'";
		return false;
	}
	return true;
}
