/*
 * Reaches past SDL to the X11 window under an SDL window: sets or drops its WM_TRANSIENT_FOR
 * owner, raises it, reads its place, size and map state from the server, corrects SDL's idea of
 * its place, and checks for an EWMH window manager. Every function goes through x_window and gives
 * a fixed answer where the window is null or not on X11: false for the setters and queries, true
 * for the manager and viewable checks, so callers then act as if a manager runs and the window can
 * take the focus. Only sdl_window_manager_running swaps the Xlib error handler, around reads of
 * windows that may be gone.
 */
#include "host/sdl_window_owner.h"

#include "host/sdl_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>

namespace {

// The window a window property names; 0 when it names none.
Window window_property(Display* d, Window w, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // True: a name the server never interned gives None at once, and no atom is created.
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None ||
        XGetWindowProperty(d, w, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) != Success)
        return 0;
    Window found = 0;
    // Only one 32-bit id of type WINDOW is taken; anything else gives 0.
    if (data && type == XA_WINDOW && format == 32 && count == 1) found = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return found;
}

// XGetWindowProperty of a window that went away is an X error: caught.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool sdl_window_set_owner(SDL_Window* window, SDL_Window* owner) {
    XWindow w, o;
    if (!x_window(window, w) || !x_window(owner, o)) return false;
    XSetTransientForHint(w.display, w.window, o.window);
    XFlush(w.display);
    return true;
}

void sdl_window_drop_root_owner(SDL_Window* window) {
    XWindow w;
    if (!x_window(window, w)) return;
    Window owner = 0;
    // Only a root owner is dropped; a window made transient for a real owner, as
    // sdl_window_set_owner does, keeps it.
    if (!XGetTransientForHint(w.display, w.window, &owner) || owner != DefaultRootWindow(w.display)) return;
    XDeleteProperty(w.display, w.window, XA_WM_TRANSIENT_FOR);
    XFlush(w.display);
}

bool sdl_window_manager_running(SDL_Window* window) {
    XWindow w;
    if (!x_window(window, w)) return true;
    // The first XSync hands errors of earlier requests to the handler in force before, so
    // ignore_error swallows only those of the two reads; the second XSync makes the reads' own
    // errors arrive before the old handler is put back.
    XSync(w.display, False);
    auto before = XSetErrorHandler(ignore_error);
    const Window check = window_property(w.display, DefaultRootWindow(w.display), "_NET_SUPPORTING_WM_CHECK");
    // A manager that ended leaves the root's property naming a window gone.
    const bool running = check && window_property(w.display, check, "_NET_SUPPORTING_WM_CHECK") == check;
    XSync(w.display, False);
    XSetErrorHandler(before);
    return running;
}

void sdl_window_raise_only(SDL_Window* window) {
    XWindow w;
    if (!x_window(window, w)) return;
    XRaiseWindow(w.display, w.window);
    XFlush(w.display);
}

bool sdl_window_server_rect(SDL_Window* window, SDL_Rect& rect) {
    XWindow x;
    XWindowAttributes a;
    Window child = 0;
    if (!x_window(window, x) || !XGetWindowAttributes(x.display, x.window, &a) ||
        !XTranslateCoordinates(x.display, x.window, a.root, 0, 0, &rect.x, &rect.y, &child))
        return false;
    rect.w = a.width;
    rect.h = a.height;
    return true;
}

bool sdl_window_sync_place(SDL_Window* window) {
    XWindow x;
    SDL_Rect server{};
    int sx = 0, sy = 0;
    if (!x_window(window, x) || !sdl_window_server_rect(window, server)) return false;
    SDL_GetWindowPosition(window, &sx, &sy);
    // Nothing is sent when SDL already has the server's place.
    if (sx == server.x && sy == server.y) return false;
    // A ConfigureNotify sent by a client gives the place on the root, as a
    // window manager's own does (ICCCM): SDL takes it as the window's.
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.display = x.display;
    e.xconfigure.event = x.window;
    e.xconfigure.window = x.window;
    e.xconfigure.x = server.x;
    e.xconfigure.y = server.y;
    e.xconfigure.width = server.w;
    e.xconfigure.height = server.h;
    // Sent to the window itself with StructureNotifyMask, so it reaches SDL's event loop as a real
    // ConfigureNotify does.
    XSendEvent(x.display, x.window, False, StructureNotifyMask, &e);
    XFlush(x.display);
    return true;
}

bool sdl_window_viewable(SDL_Window* window) {
    XWindow x;
    XWindowAttributes a;
    if (!x_window(window, x)) return true;
    // IsViewable needs every ancestor mapped too, so a window whose frame is not mapped yet gives
    // false; a failed attribute read gives false as well.
    return XGetWindowAttributes(x.display, x.window, &a) && a.map_state == IsViewable;
}

#else

bool sdl_window_set_owner(SDL_Window*, SDL_Window*) { return false; }
void sdl_window_drop_root_owner(SDL_Window*) {}
bool sdl_window_manager_running(SDL_Window*) { return true; }
void sdl_window_raise_only(SDL_Window*) {}
bool sdl_window_server_rect(SDL_Window*, SDL_Rect&) { return false; }
bool sdl_window_sync_place(SDL_Window*) { return false; }
bool sdl_window_viewable(SDL_Window*) { return true; }

#endif
