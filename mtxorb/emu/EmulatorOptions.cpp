// SPDX-License-Identifier: GPL-2.0-or-later

#include "EmulatorOptions.h"

#include <cmdline/OptionParser.h>
#include <module/DisplaySize.h>
#include <mtxorb/ModulePicture.h>

const char* const kUsage =
    "usage: mtxorb-emu [OPTIONS]\n"
    "A software Matrix Orbital character LCD on a pseudo-terminal.\n"
    "\n"
    "  --name NAME        publish the port as NAME in the ports folder\n"
    "  --size COLSxROWS   module size, " kDisplaySizeRule " (default 20x2)\n"
    "  --baud N           the module's speed (default 19200): bytes sent at another\n"
    "                     speed are framing errors to it, dropped and counted;\n"
    "                     FE 39 changes it\n"
    "  --model FAMILY     lcd, lkd, vfd or vkd (as LCDd's Type; default lcd): keypad\n"
    "                     models (lkd, vkd) take an output number after FE 56/FE 57\n"
    "                     and know the keypad commands, VFDs (vfd, vkd) FE 59\n"
    "  --firmware MANUAL[:VERSION]  legacy or current: the manual whose FE 39 speed\n"
    "                     table the module follows (default current), and the\n"
    "                     firmware version it answers to FE 36 (default 1.9)\n"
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
    "                     out_of_range, cut, flushed_bytes, speed_mismatch (bytes\n"
    "                     sent at another speed than the module's), frames (Glowbar's bar\n"
    "                     frames), screen_updates (bursts of bytes, ten character\n"
    "                     times apart at most, that changed the screen), seconds\n"
    "                     (first to last byte that left the line) and the rates\n"
    "                     over that span\n"
    "  --duration SEC     end after SEC seconds (default: on SIGINT, SIGTERM or\n"
    "                     SIGHUP)\n"
    "  --help             this text\n"
    "  --version          the program's version\n";

namespace {

constexpr int32 kMinBitsPerSecond = 50;
constexpr int32 kMaxBitsPerSecond = 4000000;

option_rule model_rule(ModuleModel& model)
{
	return {"lcd, lkd, vfd or vkd", [&model](const char* value, std::string&) {
		        const std::optional<ModuleModel> named = module_model_named(value);
		        if (named)
			        model = *named;
		        return named.has_value();
	        }};
}

option_rule firmware_rule(module_firmware& firmware)
{
	return {"legacy or current, with :MAJOR.MINOR or without",
	        [&firmware](const char* value, std::string&) {
		        const std::optional<module_firmware> named = module_firmware_named(value);
		        if (named)
			        firmware = *named;
		        return named.has_value();
	        }};
}

option_rule picture_size_rule(int32& width, int32& height)
{
	return {"WIDTHxHEIGHT in pixels", [&width, &height](const char* value, std::string&) {
		        return parse_size(value, kMaxPictureSide, kMaxPictureSide, width, height);
	        }};
}

} // namespace

bool parse_options(int argc, char** argv, emulator_options& options, std::string& error)
{
	COptionParser line(COptionParser::kAnywhere, {"unknown or incomplete option '{option}'",
	                                              "unknown or incomplete option '{option}'",
	                                              "{option} takes {takes}, not '{value}'"});
	line.Text("name", options.name)
	    .Value("size", display_size_rule(options.columns, options.rows))
	    .Value("baud", number_rule(options.bitsPerSecond, kMinBitsPerSecond, kMaxBitsPerSecond,
	                               "bits per second from 50 to 4000000"))
	    .Value("model", model_rule(options.model))
	    .Value("firmware", firmware_rule(options.firmware))
	    .Flag("show", options.show)
	    .Text("capture", options.capture)
	    .Text("capture-timed", options.captureTimed)
	    .Text("screen", options.screen)
	    .Text("png", options.png)
	    .Value("png-size", picture_size_rule(options.pngWidth, options.pngHeight))
	    .Text("stats", options.stats)
	    .Value("duration", seconds_rule(options.duration))
	    .Flag("help", options.help)
	    .Flag("version", options.version);
	if (!line.Parse(argc, argv, error))
		return false;
	if (line.Rest() < argc) {
		error = std::string("unexpected argument '") + argv[line.Rest()] + "'";
		return false;
	}
	return true;
}
