// The X11 window under an SDL window, for what SDL 2 has no call for.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

// False where the window is none, or no X11 one.
inline bool x_window(SDL_Window* window, XWindow& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    out = {info.info.x11.display, info.info.x11.window};
    return true;
}

#endif
