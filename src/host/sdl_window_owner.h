// What SDL 2 has no call for on X11: a window's owner, its stacking without
// the focus, the window manager's presence, a window's size as the X
// server holds it and whether it is viewable.
#pragma once

#include <SDL.h>

// Makes window transient for owner (X11's WM_TRANSIENT_FOR): the window
// manager keeps it above owner, in full screen too, without making it
// modal. False where the display is no X11 one.
bool sdl_window_set_owner(SDL_Window* window, SDL_Window* owner);
// SDL makes every window it opens transient for the root window where the
// X server knows no Motif hints yet (no window manager ran): managers that
// come later take such a window for a dialog of its whole group, stacked
// above the others. This drops that owner.
void sdl_window_drop_root_owner(SDL_Window* window);
// Whether a window manager manages the window's screen (EWMH's
// _NET_SUPPORTING_WM_CHECK); true where the display is no X11 one.
bool sdl_window_manager_running(SDL_Window* window);
// Raises the window over its siblings without asking for the focus (where
// no manager stacks the windows).
void sdl_window_raise_only(SDL_Window* window);
// The window's place on the screen and size as the X server has them,
// which SDL's may not be (a full screen no manager made); false where the
// display is no X11 one.
bool sdl_window_server_rect(SDL_Window* window, SDL_Rect& rect);
// Where the window manager moved the window without telling it (as some
// do when the screen changes size), tells SDL the window's place as the X
// server has it; false when SDL had it right (or the display is no X11
// one).
bool sdl_window_sync_place(SDL_Window* window);
// The window and all its ancestors are mapped on the X server (the input
// focus may be set on it); true where the display is no X11 one.
bool sdl_window_viewable(SDL_Window* window);
