// Writes what the X display shows in a rectangle of the screen to a PNG file:
//   dialog-x-screenshot X Y WIDTH HEIGHT FILE.png
// Used by the tests under Xvfb to keep pictures of real windows.

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
	if (argc != 6) {
		fprintf(stderr, "usage: %s X Y WIDTH HEIGHT FILE.png\n", argv[0]);
		return 2;
	}
	Display* display = XOpenDisplay(NULL);
	if (display == NULL) {
		fprintf(stderr, "%s: cannot open the display\n", argv[0]);
		return 1;
	}
	const int screen = DefaultScreen(display);
	const Window root = RootWindow(display, screen);
	cairo_surface_t* rootSurface =
	    cairo_xlib_surface_create(display, root, DefaultVisual(display, screen),
	                              DisplayWidth(display, screen), DisplayHeight(display, screen));

	const int x = atoi(argv[1]);
	const int y = atoi(argv[2]);
	cairo_surface_t* picture =
	    cairo_image_surface_create(CAIRO_FORMAT_RGB24, atoi(argv[3]), atoi(argv[4]));
	cairo_t* context = cairo_create(picture);
	cairo_set_source_surface(context, rootSurface, -x, -y);
	cairo_paint(context);
	cairo_destroy(context);
	const cairo_status_t status = cairo_surface_write_to_png(picture, argv[5]);
	cairo_surface_destroy(picture);
	cairo_surface_destroy(rootSurface);
	XCloseDisplay(display);
	if (status != CAIRO_STATUS_SUCCESS) {
		fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[5],
		        cairo_status_to_string(status));
		return 1;
	}
	return 0;
}
