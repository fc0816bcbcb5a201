// SPDX-License-Identifier: GPL-2.0-or-later

#include "XvfbDisplay.h"

#include <tests/harness/WaitFor.h>

#include <OS.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kOpenbox = "/usr/bin/openbox";
pid_t sXvfb = -1;
std::string sXvfbDisplay; // the display sXvfb serves
pid_t sWindowManager = -1;

void stop_window_manager()
{
	if (sWindowManager > 0) {
		kill(sWindowManager, SIGTERM);
		waitpid(sWindowManager, NULL, 0);
		sWindowManager = -1;
	}
}

void stop_xvfb()
{
	if (sXvfb > 0) {
		kill(sXvfb, SIGTERM);
		waitpid(sXvfb, NULL, 0);
		sXvfb = -1;
	}
}

// The connections this library opens to look at other programs' windows, which may go away
// between two requests; Xlib's own handler would end the test on such an error.
std::mutex sProbesLock;
std::set<Display*> sProbes; // guarded by sProbesLock
XErrorHandler sPreviousHandler = NULL;

int ignore_probe_errors(Display* display, XErrorEvent* error)
{
	{
		std::lock_guard<std::mutex> lock(sProbesLock);
		if (sProbes.count(display) != 0)
			return 0;
	}
	return sPreviousHandler != NULL ? sPreviousHandler(display, error) : 0;
}

void close_probe(Display* display)
{
	{
		std::lock_guard<std::mutex> lock(sProbesLock);
		sProbes.erase(display);
	}
	XCloseDisplay(display);
}

using display_ptr = std::unique_ptr<Display, decltype(&close_probe)>;

display_ptr open_display(const std::string& name)
{
	static std::once_flag installed;
	std::call_once(installed, [] { sPreviousHandler = XSetErrorHandler(ignore_probe_errors); });
	Display* display = XOpenDisplay(name.c_str());
	if (display != NULL) {
		std::lock_guard<std::mutex> lock(sProbesLock);
		sProbes.insert(display);
	}
	return display_ptr(display, close_probe);
}

} // namespace

bool xvfb_installed()
{
	return access(kXvfb, X_OK) == 0 && access(kXdotool, X_OK) == 0;
}

std::string start_xvfb()
{
	// One server a process: a test suite set up again (--gtest_repeat) finds the display its
	// windows already use.
	if (sXvfb > 0 && !sXvfbDisplay.empty())
		return sXvfbDisplay;
	int ready[2];
	if (pipe(ready) != 0)
		return "";
	std::string fd = std::to_string(ready[1]);
	// -noreset: by default the server resets whenever its last client goes (a player that
	// ended, a probe that looked), and a program that connects meanwhile finds no display.
	std::vector<const char*> argv = {kXvfb,      "-displayfd", fd.c_str(), "-nolisten",   "tcp",
	                                 "-noreset", "-screen",    "0",        "1024x768x24", NULL};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addclose(&actions, ready[0]);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	int spawned = posix_spawn(&sXvfb, kXvfb, &actions, NULL, (char**)argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(ready[1]);
	if (spawned != 0) {
		close(ready[0]);
		sXvfb = -1;
		return "";
	}
	std::atexit(stop_xvfb);
	// Xvfb writes the display number it took once it accepts clients.
	std::string number;
	bigtime_t deadline = system_time() + 20000000;
	while (system_time() < deadline) {
		pollfd waiting = {ready[0], POLLIN, 0};
		if (poll(&waiting, 1, 100) <= 0)
			continue;
		char c;
		if (read(ready[0], &c, 1) != 1 || c == '\n')
			break;
		number += c;
	}
	close(ready[0]);
	if (number.empty())
		return "";
	// Ready means a client gets through: on a busy machine that can come a little later.
	const std::string display = ":" + number;
	if (!wait_for([&] { return open_display(display) != nullptr; }, deadline - system_time(),
	              20000))
		return "";
	// SDL asks libdbus for the session bus when it opens the display. Without an address
	// libdbus forks to start one for the display, and a fork of a program with threads can hang
	// under the thread sanitizer before it execs: programs on this server, the test's own
	// included, find no bus at once unless a test gives them its own.
	setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 0);
	sXvfbDisplay = display;
	return display;
}

std::string start_xvfb_for_windows()
{
	const std::string display = start_xvfb();
	if (!display.empty()) {
		setenv("DISPLAY", display.c_str(), 1);
		unsetenv("WAYLAND_DISPLAY");
		setenv("GLOWBAR_DISPLAY", "sdl", 1);
	}
	return display;
}

bool openbox_installed()
{
	return access(kOpenbox, X_OK) == 0;
}

bool start_window_manager(const std::string& displayName)
{
	if (sWindowManager > 0)
		return true;
	const std::string displayArgument = "DISPLAY=" + displayName;
	std::vector<char*> environment;
	for (char** variable = environ; *variable != NULL; variable++) {
		if (strncmp(*variable, "DISPLAY=", 8) != 0)
			environment.push_back(*variable);
	}
	environment.push_back((char*)displayArgument.c_str());
	environment.push_back(NULL);
	// No configuration of the user's: openbox's own defaults.
	std::vector<const char*> argv = {kOpenbox, "--config-file", "/dev/null", NULL};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	const int spawned = posix_spawn(&sWindowManager, kOpenbox, &actions, NULL, (char**)argv.data(),
	                                environment.data());
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0) {
		sWindowManager = -1;
		return false;
	}
	std::atexit(stop_window_manager);
	// A window manager that runs names itself on the root window (_NET_SUPPORTING_WM_CHECK).
	return wait_for(
	    [&] {
		    display_ptr display = open_display(displayName);
		    if (display == nullptr)
			    return false;
		    const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
		    Atom type;
		    int format;
		    unsigned long count = 0, left;
		    unsigned char* data = NULL;
		    if (check == None ||
		        XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1,
		                           False, XA_WINDOW, &type, &format, &count, &left,
		                           &data) != Success ||
		        data == NULL)
			    return false;
		    XFree(data);
		    return count == 1;
	    },
	    20000000, 50000);
}

bool run_xdotool(const std::vector<std::string>& arguments)
{
	std::vector<std::string> copies(arguments);
	std::vector<char*> argv = {(char*)kXdotool};
	for (std::string& argument : copies)
		argv.push_back(argument.data());
	argv.push_back(NULL);
	pid_t child;
	if (posix_spawn(&child, kXdotool, NULL, NULL, argv.data(), environ) != 0)
		return false;
	int status;
	return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Calls found with each shown window that has a name, top-level or inside a window manager's
// frame, until it returns true.
bool find_named(Display* display, Window parent,
                const std::function<bool(Display*, Window, const char*)>& found)
{
	Window rootReturn, parentReturn;
	Window* children = NULL;
	unsigned int count = 0;
	if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0)
		return false;
	bool done = false;
	for (unsigned int i = 0; i < count && !done; i++) {
		XWindowAttributes attributes;
		if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
		    attributes.map_state != IsViewable)
			continue;
		char* name = NULL;
		if (XFetchName(display, children[i], &name) != 0 && name != NULL) {
			done = found(display, children[i], name);
			XFree(name);
		} else
			done = find_named(display, children[i], found);
	}
	if (children != NULL)
		XFree(children);
	return done;
}

bool find_top_level(const std::string& displayName,
                    const std::function<bool(Display*, Window, const char*)>& found)
{
	display_ptr display = open_display(displayName);
	if (display == nullptr)
		return false;
	return find_named(display.get(), DefaultRootWindow(display.get()), found);
}

} // namespace

bool find_x_window(const std::string& displayName, const std::string& title, BRect* frame)
{
	return find_top_level(displayName, [&](Display* display, Window window, const char* name) {
		XWindowAttributes attributes;
		if (title != name || XGetWindowAttributes(display, window, &attributes) == 0)
			return false;
		int x, y;
		Window child;
		XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
		*frame = BRect(x, y, x + attributes.width - 1, y + attributes.height - 1);
		return true;
	});
}

unsigned long x_window_id(const std::string& displayName, const std::string& title)
{
	Window id = 0;
	find_top_level(displayName, [&](Display*, Window window, const char* name) {
		if (title == name)
			id = window;
		return id != 0;
	});
	return id;
}

std::vector<std::string> x_window_titles(const std::string& display)
{
	std::vector<std::string> titles;
	find_top_level(display, [&](Display*, Window, const char* name) {
		titles.push_back(name);
		return false;
	});
	return titles;
}

bool wait_for_x_window(const std::string& display, const std::string& title, BRect* frame,
                       bigtime_t timeout)
{
	// Each look is a connection to the server.
	return wait_for([&] { return find_x_window(display, title, frame); }, timeout, 20000);
}

std::vector<uint32> grab_screen(const std::string& displayName, BRect rect)
{
	std::vector<uint32> pixels;
	display_ptr display = open_display(displayName);
	if (display == nullptr)
		return pixels;
	int width = rect.IntegerWidth() + 1;
	int height = rect.IntegerHeight() + 1;
	XImage* image = XGetImage(display.get(), DefaultRootWindow(display.get()), (int)rect.left,
	                          (int)rect.top, width, height, AllPlanes, ZPixmap);
	if (image != NULL) {
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
				pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
		XDestroyImage(image);
	}
	return pixels;
}

status_t write_screen_png(const std::vector<uint32>& pixels, int32 width, int32 height,
                          const std::string& path)
{
	if (width < 1 || height < 1 || pixels.size() != size_t(width) * size_t(height))
		return B_BAD_VALUE;
	std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
	    cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), cairo_surface_destroy);
	cairo_surface_flush(surface.get());
	unsigned char* data = cairo_image_surface_get_data(surface.get());
	const int stride = cairo_image_surface_get_stride(surface.get());
	for (int32 y = 0; y < height; y++)
		memcpy(data + y * stride, pixels.data() + size_t(y) * width, size_t(width) * 4);
	cairo_surface_mark_dirty(surface.get());
	return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS
	           ? B_OK
	           : B_IO_ERROR;
}
