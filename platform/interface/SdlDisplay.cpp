// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/SdlDisplay.h"

#include "private/DisplayServer.h"
#include "private/InputMessages.h"
#include "private/OwnedPointers.h"
#include "private/StaleWakeUps.h"
#include "private/X11WindowHints.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace glowbar_interface {

namespace {

CSdlDisplay* sRunningDisplay = NULL;

void stop_at_exit()
{
	// The display thread must not outlive the libraries it uses at exit.
	if (sRunningDisplay != NULL)
		sRunningDisplay->Stop();
}

int32 modifiers_from(SDL_Keymod state)
{
	int32 modifiers = 0;
	if ((state & KMOD_SHIFT) != 0)
		modifiers |= B_SHIFT_KEY;
	if ((state & KMOD_CTRL) != 0)
		modifiers |= B_CONTROL_KEY;
	if ((state & KMOD_ALT) != 0)
		modifiers |= B_COMMAND_KEY;
	if ((state & KMOD_CAPS) != 0)
		modifiers |= B_CAPS_LOCK;
	return modifiers;
}

int32 buttons_from(uint32 state)
{
	int32 buttons = 0;
	if ((state & SDL_BUTTON_LMASK) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_RMASK) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_MMASK) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

// The byte of a key without a printable character; 0 for keys whose text comes as text input.
char byte_for_key(SDL_Keycode key)
{
	switch (key) {
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return B_ENTER;
	case SDLK_ESCAPE:
		return B_ESCAPE;
	case SDLK_TAB:
		return B_TAB;
	case SDLK_BACKSPACE:
		return B_BACKSPACE;
	case SDLK_DELETE:
		return B_DELETE;
	case SDLK_LEFT:
		return B_LEFT_ARROW;
	case SDLK_RIGHT:
		return B_RIGHT_ARROW;
	case SDLK_UP:
		return B_UP_ARROW;
	case SDLK_DOWN:
		return B_DOWN_ARROW;
	case SDLK_HOME:
		return B_HOME;
	case SDLK_END:
		return B_END;
	case SDLK_PAGEUP:
		return B_PAGE_UP;
	case SDLK_PAGEDOWN:
		return B_PAGE_DOWN;
	default:
		return 0;
	}
}

using sdl_window_ptr = std::unique_ptr<SDL_Window, free_with<SDL_DestroyWindow>>;
using sdl_surface_ptr = std::unique_ptr<SDL_Surface, free_with<SDL_FreeSurface>>;

struct Shown
{
	sdl_window_ptr window;
	uint64 version = 0;
	std::string title;
	BRect frame;             // as the window system last reported it, or as last applied
	uint64 frameRequest = 0; // the program's last move or resize that was applied
	float limits[4] = {};    // minimum and maximum width, then height, as applied
	bool visible = false;
	bool popup = false;
	// Where the program asked its content to be, until the window manager's frame is known.
	// A window is created before it has a frame, and a window manager puts the frame's corner
	// where the content was asked to be: the content lands a title bar lower. Once the frame
	// is known, the content is moved once to where it was asked to be.
	std::optional<BPoint> unframedPlace;
};

// Everything below runs in the display thread only.
class CSdlLoop
{
public:
	explicit CSdlLoop(CDisplayServer& server) : fServer(server) {}

	void HandleEvent(const SDL_Event& event);
	void SyncWindows();

private:
	bool InfoForSdlWindow(uint32 sdlId, CWindowInfo* info) const;
	bool VisiblePopup(CWindowInfo* popup) const;
	void PostMouse(const SDL_Event& event);
	void PostKey(uint32 what, uint32 sdlId, const char* bytes, int32 key, int32 modifiers);
	void Show(const CWindowInfo& info, Shown& shown);
	// True when the window was moved again to put its content where the program asked.
	bool PlaceInsideFrame(Shown& shown, BPoint where);

	CDisplayServer& fServer;
	std::map<int32, Shown> fShown;
	std::vector<CWindowInfo> fInfos; // as of the last SyncWindows
	bool fSwallowMouseUp = false;
	int32 fLastActiveWindow = 0; // the window last clicked or focused
	int32 fLastKey = 0;
	int32 fLastModifiers = 0;
};

bool CSdlLoop::InfoForSdlWindow(uint32 sdlId, CWindowInfo* info) const
{
	for (const auto& [id, shown] : fShown) {
		if (shown.window == nullptr || SDL_GetWindowID(shown.window.get()) != sdlId)
			continue;
		for (const CWindowInfo& candidate : fInfos) {
			if (candidate.id == id) {
				*info = candidate;
				return true;
			}
		}
	}
	return false;
}

bool CSdlLoop::VisiblePopup(CWindowInfo* popup) const
{
	for (const CWindowInfo& info : fInfos) {
		if (info.popup && info.visible) {
			*popup = info;
			return true;
		}
	}
	return false;
}

void CSdlLoop::PostMouse(const SDL_Event& event)
{
	uint32 sdlId;
	uint32 what;
	BPoint where;
	int32 buttons;
	if (event.type == SDL_MOUSEMOTION) {
		sdlId = event.motion.windowID;
		what = B_MOUSE_MOVED;
		where = BPoint(event.motion.x, event.motion.y);
		buttons = buttons_from(event.motion.state);
	} else {
		sdlId = event.button.windowID;
		what = event.type == SDL_MOUSEBUTTONDOWN ? B_MOUSE_DOWN : B_MOUSE_UP;
		where = BPoint(event.button.x, event.button.y);
		buttons = buttons_from(SDL_GetMouseState(NULL, NULL));
	}
	CWindowInfo info;
	if (!InfoForSdlWindow(sdlId, &info))
		return;
	BPoint screen = where + info.frame.LeftTop();
	CWindowInfo popup;
	if (VisiblePopup(&popup) && popup.id != info.id) {
		// An open menu takes a click anywhere else, and closes; the click goes no further.
		if (what == B_MOUSE_DOWN) {
			fSwallowMouseUp = true;
			BMessage message =
			    mouse_message(what, screen - popup.frame.LeftTop(), screen, buttons, 0);
			popup.window.SendMessage(&message, (BHandler*)NULL, 0);
			return;
		}
		if (what == B_MOUSE_MOVED)
			return;
	}
	if (what == B_MOUSE_UP && fSwallowMouseUp) {
		fSwallowMouseUp = false;
		return;
	}
	if (what == B_MOUSE_DOWN && !info.popup)
		fLastActiveWindow = info.id;
	BMessage message =
	    mouse_message(what, where, screen, buttons, modifiers_from(SDL_GetModState()));
	info.window.SendMessage(&message, (BHandler*)NULL, 0);
}

void CSdlLoop::PostKey(uint32 what, uint32 sdlId, const char* bytes, int32 key, int32 modifiers)
{
	CWindowInfo info;
	if (!VisiblePopup(&info) && !InfoForSdlWindow(sdlId, &info)) {
		// Without a window manager the keyboard focus can stay with a closed menu: the keys
		// go to the window the user worked in last.
		auto last =
		    std::find_if(fInfos.begin(), fInfos.end(), [this](const CWindowInfo& candidate) {
			    return candidate.id == fLastActiveWindow;
		    });
		if (last == fInfos.end() || !last->visible)
			return;
		info = *last;
	}
	BMessage message = key_message(what, bytes, key, modifiers);
	info.focus.SendMessage(&message, (BHandler*)NULL, 0);
}

void CSdlLoop::HandleEvent(const SDL_Event& event)
{
	switch (event.type) {
	case SDL_MOUSEMOTION:
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		PostMouse(event);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP: {
		int32 modifiers = modifiers_from((SDL_Keymod)event.key.keysym.mod);
		SDL_Keycode key = event.key.keysym.sym;
		char byte = byte_for_key(key);
		bool command = (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
		if (byte == 0 && command && key > 0 && key < 0x80)
			byte = (char)key;
		uint32 what = event.type == SDL_KEYDOWN ? B_KEY_DOWN : B_KEY_UP;
		if (byte != 0) {
			char bytes[2] = {byte, 0};
			PostKey(what, event.key.windowID, bytes, event.key.keysym.scancode, modifiers);
		} else if (what == B_KEY_DOWN) {
			// Printable keys arrive as text input, with the layout applied.
			fLastKey = event.key.keysym.scancode;
			fLastModifiers = modifiers;
		}
		break;
	}
	case SDL_TEXTINPUT:
		PostKey(B_KEY_DOWN, event.text.windowID, event.text.text, fLastKey, fLastModifiers);
		break;
	case SDL_WINDOWEVENT: {
		CWindowInfo info;
		if (!InfoForSdlWindow(event.window.windowID, &info))
			break;
		Shown& shown = fShown[info.id];
		switch (event.window.event) {
		case SDL_WINDOWEVENT_CLOSE:
			info.window.SendMessage(B_QUIT_REQUESTED);
			break;
		case SDL_WINDOWEVENT_EXPOSED:
			shown.version = 0;
			break;
		case SDL_WINDOWEVENT_MOVED: {
			BPoint where(event.window.data1, event.window.data2);
			if (PlaceInsideFrame(shown, where))
				break;
			shown.frame.OffsetTo(where);
			BMessage moved(B_WINDOW_MOVED);
			moved.AddPoint("where", where);
			info.window.SendMessage(&moved, (BHandler*)NULL, 0);
			break;
		}
		case SDL_WINDOWEVENT_SIZE_CHANGED: {
			float width = event.window.data1 - 1;
			float height = event.window.data2 - 1;
			shown.frame.right = shown.frame.left + width;
			shown.frame.bottom = shown.frame.top + height;
			BMessage resized(B_WINDOW_RESIZED);
			resized.AddFloat("width", width);
			resized.AddFloat("height", height);
			info.window.SendMessage(&resized, (BHandler*)NULL, 0);
			break;
		}
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST: {
			if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !info.popup)
				fLastActiveWindow = info.id;
			BMessage activated(B_WINDOW_ACTIVATED);
			activated.AddBool("active", event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
			info.window.SendMessage(&activated, (BHandler*)NULL, 0);
			break;
		}
		}
		break;
	}
	}
}

bool CSdlLoop::PlaceInsideFrame(Shown& shown, BPoint where)
{
	if (!shown.unframedPlace.has_value())
		return false;
	int top = 0, left = 0, bottom = 0, right = 0;
	if (SDL_GetWindowBordersSize(shown.window.get(), &top, &left, &bottom, &right) != 0 ||
	    (top == 0 && left == 0))
		return false; // no frame yet, or none at all
	const BPoint asked = *shown.unframedPlace;
	shown.unframedPlace.reset();
	// Anywhere else, the window manager placed the window by its own rules: it stays there.
	if (where != asked + BPoint(left, top))
		return false;
	// With the frame known, the window system places the frame around the content.
	SDL_SetWindowPosition(shown.window.get(), int(asked.x), int(asked.y));
	return true;
}

void CSdlLoop::Show(const CWindowInfo& info, Shown& shown)
{
	int width = info.frame.IntegerWidth() + 1;
	int height = info.frame.IntegerHeight() + 1;
	if (shown.window == nullptr) {
		uint32 flags = SDL_WINDOW_HIDDEN;
		if (info.popup)
			flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
		else if (info.look == B_NO_BORDER_WINDOW_LOOK || info.look == B_BORDERED_WINDOW_LOOK)
			flags |= SDL_WINDOW_BORDERLESS;
		if ((info.flags & B_NOT_RESIZABLE) == 0 && !info.popup)
			flags |= SDL_WINDOW_RESIZABLE;
		shown.window.reset(SDL_CreateWindow(info.title.c_str(), (int)info.frame.left,
		                                    (int)info.frame.top, width, height, flags));
		if (shown.window == nullptr)
			return;
		shown.title = info.title;
		shown.frame = info.frame;
		shown.frameRequest = info.frameRequest;
		shown.popup = info.popup;
		if ((flags & SDL_WINDOW_BORDERLESS) == 0)
			shown.unframedPlace = info.frame.LeftTop();
		if (!info.popup)
			forget_transient_hint(shown.window.get());
	}
	if (shown.title != info.title) {
		SDL_SetWindowTitle(shown.window.get(), info.title.c_str());
		shown.title = info.title;
	}
	if (shown.frameRequest != info.frameRequest) {
		if (shown.frame.LeftTop() != info.frame.LeftTop()) {
			SDL_SetWindowPosition(shown.window.get(), (int)info.frame.left, (int)info.frame.top);
			if (shown.unframedPlace.has_value())
				shown.unframedPlace = info.frame.LeftTop();
		}
		if (shown.frame.Width() != info.frame.Width() ||
		    shown.frame.Height() != info.frame.Height())
			SDL_SetWindowSize(shown.window.get(), width, height);
		shown.frame = info.frame;
		shown.frameRequest = info.frameRequest;
	}
	const float limits[4] = {info.minWidth, info.maxWidth, info.minHeight, info.maxHeight};
	if (!std::equal(limits, limits + 4, shown.limits)) {
		SDL_SetWindowMinimumSize(shown.window.get(), int(info.minWidth) + 1,
		                         int(info.minHeight) + 1);
		SDL_SetWindowMaximumSize(shown.window.get(), int(info.maxWidth) + 1,
		                         int(info.maxHeight) + 1);
		std::copy(limits, limits + 4, shown.limits);
	}
	if (!shown.visible) {
		SDL_ShowWindow(shown.window.get());
		if (info.popup)
			SDL_RaiseWindow(shown.window.get());
		shown.visible = true;
	}
	CWindowImage image;
	if (!fServer.CopyImageIfNewer(info.id, shown.version, &image))
		return;
	// The window's own surface belongs to the window.
	SDL_Surface* target = SDL_GetWindowSurface(shown.window.get());
	const sdl_surface_ptr source(
	    SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
	                                       image.width * 4, SDL_PIXELFORMAT_ARGB8888));
	if (target != NULL && source != nullptr) {
		SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
		SDL_BlitSurface(source.get(), NULL, target, NULL);
		SDL_UpdateWindowSurface(shown.window.get());
		shown.version = image.version;
	}
}

void CSdlLoop::SyncWindows()
{
	fInfos = fServer.Windows();
	std::map<int32, Shown> kept;
	for (const CWindowInfo& info : fInfos) {
		Shown shown;
		auto found = fShown.find(info.id);
		if (found != fShown.end()) {
			shown = std::move(found->second);
			fShown.erase(found);
		}
		if (info.visible)
			Show(info, shown);
		else if (shown.window != nullptr && shown.visible) {
			SDL_HideWindow(shown.window.get());
			shown.visible = false;
		}
		kept[info.id] = std::move(shown);
	}
	// What is left belongs to windows that are gone, and goes with them.
	bool popupClosed = false;
	for (const auto& [id, shown] : fShown)
		popupClosed = popupClosed || shown.popup;
	fShown = std::move(kept);
	// A menu took the keyboard while it was open; it goes back to the window the user
	// worked in, which a window manager may not do after a menu.
	auto last = fShown.find(fLastActiveWindow);
	if (popupClosed && last != fShown.end() && last->second.window != nullptr &&
	    last->second.visible)
		SDL_SetWindowInputFocus(last->second.window.get());
}

} // namespace

CSdlDisplay::CSdlDisplay(CDisplayServer& server) : fServer(server)
{
	fThread = std::thread(&CSdlDisplay::Run, this);
	std::unique_lock<std::mutex> lock(fStartLock);
	fStarted.wait(lock, [this] { return fStartDone; });
	if (fRunning) {
		sRunningDisplay = this;
		std::atexit(stop_at_exit);
	} else {
		lock.unlock();
		fThread.join();
	}
}

CSdlDisplay::~CSdlDisplay()
{
	Stop();
}

void CSdlDisplay::Stop()
{
	fQuit = true;
	Wake();
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
}

bool CSdlDisplay::ScreenFrame(BRect* frame) const
{
	if (!fRunning)
		return false;
	*frame = fScreen;
	return true;
}

void CSdlDisplay::Wake()
{
	std::lock_guard<std::mutex> lock(fWakeLock);
	if (!fRunning)
		return;
	SDL_Event event;
	memset(&event, 0, sizeof(event));
	event.type = fWakeEvent;
	SDL_PushEvent(&event);
}

void CSdlDisplay::Run()
{
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
	// Windows show finished images: plain X11 images do, without loading a GL driver.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// The click that brings a window forward reaches it, as a click on any visible control
	// should; SDL would otherwise drop a click that comes right after the focus.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	tolerate_stale_wake_ups();
	bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
	if (started) {
		SDL_Rect bounds;
		if (SDL_GetDisplayBounds(0, &bounds) == 0)
			fScreen = BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
		else
			fScreen = BRect(0, 0, 1023, 767);
		fWakeEvent = SDL_RegisterEvents(1);
		SDL_StartTextInput();
		fRunning = true;
	}
	{
		std::lock_guard<std::mutex> lock(fStartLock);
		fStartDone = true;
		fStarted.notify_all();
	}
	if (!started)
		return;
	{
		CSdlLoop loop(fServer);
		while (!fQuit) {
			SDL_Event event;
			if (SDL_WaitEventTimeout(&event, 100)) {
				do {
					loop.HandleEvent(event);
				} while (SDL_PollEvent(&event));
			}
			loop.SyncWindows();
		}
	}
	{
		std::lock_guard<std::mutex> lock(fWakeLock);
		fRunning = false;
	}
	SDL_Quit();
}

} // namespace glowbar_interface
