// What the window manager is told of the program's dialogs and boxes, and
// what it tells of a full screen, beyond SDL 2's calls on X11.
#pragma once

#include <SDL.h>

// Marks window, not shown yet, as a modal dialog of owner (nullptr: of
// none): transient for owner (WM_TRANSIENT_FOR), its window type dialog
// (utility over a full screen: managers that keep a full screen above
// their other windows keep utility windows above it too), its state modal.
// It is moved and closed, no more (Motif's hints). Managers then frame,
// stack, float and place it as a dialog, and offer no minimise or maximise.
void sdl_window_mark_dialog(SDL_Window* window, SDL_Window* owner, bool over_full_screen);
// Raises the window, asking the window manager to activate it (to give it
// the keyboard), except over a full screen of another of the program's
// windows: a manager may leave a full screen for a window it activates on
// request (i3), so there the window is only raised; the caller sets the
// input focus.
void sdl_window_raise(SDL_Window* window);
// Whether the window manager holds the window in full screen (its
// _NET_WM_STATE); false where that cannot be read (no X11 display), `full`
// then unchanged.
bool sdl_window_manager_full_screen(SDL_Window* window, bool& full);
