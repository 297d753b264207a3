/*
 * Finds the whole display and the usable area for a window. It starts from SDL's figures, and on
 * X11 with a single SDL display it takes both from the X server instead: the RandR monitor holding
 * the window, and _NET_WORKAREA clipped to that monitor. Each failed query falls back, SDL's
 * bounds to 640x480 and the usable area to the whole display. ScreenWatch re-reads this at most
 * every POLL_MS and reports a difference.
 */
#include "host/screen_area.h"

#include <SDL_syswm.h>

#include <algorithm>

namespace {

constexpr SDL_Rect FALLBACK_DISPLAY{0, 0, 640, 480};

ScreenArea sdl_screen_area(SDL_Window* window) {
    // SDL_GetWindowDisplayIndex returns a negative index on failure; std::max turns it into
    // display 0.
    const int d = window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    ScreenArea a;
    if (SDL_GetDisplayBounds(d, &a.display) != 0 || a.display.w <= 0 || a.display.h <= 0) a.display = FALLBACK_DISPLAY;
    // The display was made non-empty just above, so the usable area is never empty either.
    if (SDL_GetDisplayUsableBounds(d, &a.usable) != 0 || a.usable.w <= 0 || a.usable.h <= 0) a.usable = a.display;
    return a;
}

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// The first desktop's work area on the root window; false where no
// window manager tells one.
bool work_area(Display* d, Window root, SDL_Rect& r) {
    const Atom atom = XInternAtom(d, "_NET_WORKAREA", True);
    if (atom == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads four values from offset 0: x, y, w, h of the first desktop.
    if (XGetWindowProperty(d, root, atom, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && type == XA_CARDINAL && format == 32 && count >= 4) {
        // With format 32, Xlib hands each item back as a long even where long is 64 bits, so the
        // data is read as longs.
        const long* v = reinterpret_cast<const long*>(data);
        r = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        found = r.w > 0 && r.h > 0;
    }
    if (data) XFree(data);
    return found;
}

// The monitor (RandR) holding the window's centre, else the first; the
// root window's size where the server tells no monitor.
SDL_Rect monitor_of(Display* d, Window root, SDL_Window* window) {
    SDL_Rect r{};
    XWindowAttributes attr;
    if (XGetWindowAttributes(d, root, &attr)) r = {0, 0, attr.width, attr.height};
    int n = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(d, root, True, &n);
    if (!monitors) return r;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    // For example, a window at (100, 50) sized 800x600 has its centre at (500, 350).
    const SDL_Point centre{x + w / 2, y + h / 2};
    for (int i = 0; i < n; ++i) {
        const SDL_Rect m{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
        if (m.w <= 0 || m.h <= 0) continue;
        // Monitor 0 is the default. A later monitor is taken only if it contains the centre, so
        // the last such monitor wins.
        if (i == 0 || SDL_PointInRect(&centre, &m)) r = m;
    }
    XRRFreeMonitors(monitors);
    return r;
}

}  // namespace

ScreenArea screen_area(SDL_Window* window) {
    ScreenArea a = sdl_screen_area(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // With more displays than one SDL's own places of them stand.
    if (!window || SDL_GetNumVideoDisplays() != 1 || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return a;
    Display* d = info.info.x11.display;
    const Window root = DefaultRootWindow(d);
    const SDL_Rect monitor = monitor_of(d, root, window);
    if (monitor.w <= 0 || monitor.h <= 0) return a;
    a.display = monitor;
    SDL_Rect work{};
    // No work area, or one that misses the monitor, leaves the whole monitor usable.
    if (!work_area(d, root, work) || !SDL_IntersectRect(&a.display, &work, &a.usable)) a.usable = a.display;
    return a;
}

#else

ScreenArea screen_area(SDL_Window* window) { return sdl_screen_area(window); }

#endif

bool ScreenWatch::changed(SDL_Window* window, uint32_t now_ms) {
    // The unsigned subtraction stays correct when the millisecond counter wraps. The first call
    // always looks.
    if (seen_ && now_ms - looked_ms_ < POLL_MS) return false;
    looked_ms_ = now_ms;
    const ScreenArea now = screen_area(window);
    const bool differs = seen_ && !screen_areas_equal(now, area_);
    area_ = now;
    seen_ = true;
    return differs;
}
