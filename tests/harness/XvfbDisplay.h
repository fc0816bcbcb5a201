// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// A private X server for the tests and tools that need a real display: Xvfb on a free display
// number it picks itself, xdotool to act like a user, and the server's own pixels read back.

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

bool xvfb_installed(); // Xvfb and xdotool both

// Starts this process's server and returns its display name (":N"), empty when it did not come
// up; a later call returns the running server's name. It stops at exit, after whatever was
// registered with atexit later: a display thread started afterwards ends first. Unless this process
// has a session bus address, it gets one where no bus answers, for itself and the programs it
// starts.
std::string start_xvfb();
// start_xvfb, and the server becomes this process's display for real windows (DISPLAY,
// GLOWBAR_DISPLAY=sdl). Call it before the first window: the display is chosen once.
std::string start_xvfb_for_windows();

bool openbox_installed();
// Starts openbox, a real window manager, on the display once per process and waits until it
// manages windows; true when it runs. It stops at exit, before the server.
bool start_window_manager(const std::string& display);

// Runs xdotool with the arguments on the display of DISPLAY; true when it succeeded.
bool run_xdotool(const std::vector<std::string>& arguments);

// The frame (screen coordinates, edges inclusive) of the first shown window with that title,
// a window manager's frame around it or not; false when there is none.
bool find_x_window(const std::string& display, const std::string& title, BRect* frame);
// The X id of such a window, 0 when there is none.
unsigned long x_window_id(const std::string& display, const std::string& title);
// The titles of the shown top-level windows, for messages about what is on the screen.
std::vector<std::string> x_window_titles(const std::string& display);
// Polls until such a window is shown, for at most timeout microseconds.
bool wait_for_x_window(const std::string& display, const std::string& title, BRect* frame,
                       bigtime_t timeout = 20000000);

// What the server shows of a screen rect, 0xRRGGBB, row after row; empty on failure.
std::vector<uint32> grab_screen(const std::string& display, BRect rect);
// Writes pixels as grab_screen gives them to a PNG file.
status_t write_screen_png(const std::vector<uint32>& pixels, int32 width, int32 height,
                          const std::string& path);
