// A window that stands above the window owning it, as a dialog does.
#pragma once

#include <SDL.h>

// Makes window transient for owner (X11's WM_TRANSIENT_FOR): the window
// manager keeps it above owner, in full screen too, without making it
// modal. False where the display is no X11 one.
bool sdl_window_set_owner(SDL_Window* window, SDL_Window* owner);
