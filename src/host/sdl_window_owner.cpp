#include "host/sdl_window_owner.h"

#include <SDL_syswm.h>

bool sdl_window_set_owner(SDL_Window* window, SDL_Window* owner) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo w, o;
    SDL_VERSION(&w.version);
    SDL_VERSION(&o.version);
    if (!window || !owner || !SDL_GetWindowWMInfo(window, &w) || !SDL_GetWindowWMInfo(owner, &o)) return false;
    if (w.subsystem != SDL_SYSWM_X11 || o.subsystem != SDL_SYSWM_X11) return false;
    XSetTransientForHint(w.info.x11.display, w.info.x11.window, o.info.x11.window);
    XFlush(w.info.x11.display);
    return true;
#else
    (void)window;
    (void)owner;
    return false;
#endif
}
