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
// Raises the window for the keyboard: asks the window manager to activate
// it (ask_manager) and sets the X input focus on it (set_focus). While a
// window of the program is in full screen the manager alone moves the
// keyboard: a manager may leave the full screen for another window it is
// asked to activate or that takes the input focus itself (i3), and the
// focus a window takes itself may come after, and undo, the manager's own.
// So the full-screen window is only asked for, any other only raised: the
// manager gives the keyboard to a new dialog of the window that has it
// (not all do, to a utility window), and back to the window under a
// dialog that closed. Once the manager had its time, insist sets the input
// focus all the same.
void sdl_window_take_keyboard(SDL_Window* window, bool ask_manager, bool set_focus, bool insist = false);
// A window that claims the keyboard now and then (some four times a
// second) insists after this many claims.
inline constexpr int MANAGER_KEYBOARD_CLAIMS = 4;
// Whether the window manager holds the window in full screen (its
// _NET_WM_STATE); false where that cannot be read (no X11 display), `full`
// then unchanged.
bool sdl_window_manager_full_screen(SDL_Window* window, bool& full);
