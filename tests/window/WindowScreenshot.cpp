// SPDX-License-Identifier: GPL-2.0-or-later
// glowbar-window-screenshot BIN_DIR OUT.png: the picture of the player's window that the README
// shows. A piece of music (from abe-data) plays on the emulated LCD, the title on its top row,
// under a private Xvfb; a few seconds in, the window is taken from the X server's own pixels.

#include <tests/harness/BarLevels.h>
#include <tests/harness/TemporaryFolder.h>
#include <tests/harness/XvfbDisplay.h>
#include <tests/window/PlayerOnXvfb.h>

#include <OS.h>

#include <csignal>
#include <cstdio>

namespace {

// Long enough for the title to scroll in and the gain to settle.
constexpr bigtime_t kSettleTime = 6000000;

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: glowbar-window-screenshot BIN_DIR OUT.png\n");
		return 2;
	}
	if (!xvfb_installed()) {
		fprintf(stderr,
		        "glowbar-window-screenshot: Xvfb and xdotool are needed (./glowbar deps)\n");
		return 1;
	}
	const std::string display = start_xvfb();
	if (display.empty()) {
		fprintf(stderr, "glowbar-window-screenshot: Xvfb did not start\n");
		return 1;
	}
	CPlayerOnXvfb run(display);
	if (!run.WriteAddOnSettings(true)) {
		fprintf(stderr, "glowbar-window-screenshot: cannot write the add-on's settings\n");
		return 1;
	}
	CTemporaryFolder music;
	std::vector<level_signal> signals;
	std::string error;
	if (!write_level_signals(music.Path(), signals, error)) {
		fprintf(stderr, "glowbar-window-screenshot: %s\n", error.c_str());
		return 1;
	}
	CPlayerProcess player(run.Run(argv[1], {"--duration", "60", signals[0].path}));
	BRect frame;
	if (!player.Started() || !wait_for_x_window(display, kPlayerWindowTitle, &frame)) {
		fprintf(stderr, "glowbar-window-screenshot: the player's window did not open\n%s",
		        player.Errors().c_str());
		return 1;
	}
	snooze(kSettleTime);
	find_x_window(display, kPlayerWindowTitle, &frame);
	const std::vector<uint32> shot = grab_screen(display, frame);
	const status_t status =
	    write_screen_png(shot, frame.IntegerWidth() + 1, frame.IntegerHeight() + 1, argv[2]);
	player.Signal(SIGTERM);
	player.Wait(20000000);
	if (status != B_OK) {
		fprintf(stderr, "glowbar-window-screenshot: cannot write '%s'\n", argv[2]);
		return 1;
	}
	printf("glowbar-window-screenshot: %s, %dx%d\n", argv[2], frame.IntegerWidth() + 1,
	       frame.IntegerHeight() + 1);
	return 0;
}
