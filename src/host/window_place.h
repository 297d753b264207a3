// Where a dialog or a message box stands: centred on the window it came
// from, whole on the screen's usable area. Every box and dialog of the
// program is placed here.
#pragma once

#include <SDL.h>

// The frame the window system puts around a client area, in pixels.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// A frame where the window manager tells none (i3): a title bar and borders.
inline constexpr WindowFrame ASSUMED_WINDOW_FRAME{28, 4, 4, 4};
// The frame taken for a window the window manager tells none of: the
// assumed one where a manager runs, none where no manager frames windows.
inline WindowFrame assumed_frame(bool manager_running) {
    return manager_running ? ASSUMED_WINDOW_FRAME : WindowFrame{};
}
// Kept free between a dialog's frame and the usable area's edge.
inline constexpr int DIALOG_SCREEN_MARGIN = 8;

// The client rectangle of a window asked with its frame's top-left at
// (x, y) and a w x h client area: the client at most what `usable` holds
// inside the frame, and the frame moved as little as needed to lie within
// `usable`.
SDL_Rect window_fit_rect(const SDL_Rect& usable, const WindowFrame& frame, int x, int y, int w, int h);

// The largest client a dialog in `frame` may have on `usable`, its margin
// kept.
SDL_Point dialog_room(const SDL_Rect& usable, const WindowFrame& frame);

// The client rectangle of a dialog of w x h in `frame`: centred on the
// owner's client (on `usable` when there is none), then moved, and shrunk
// where it must, to stand whole with its frame and margin on `usable`.
SDL_Rect dialog_place(const SDL_Rect& usable, const SDL_Rect* owner, const WindowFrame& frame, int w, int h);

// Sizes window to w x h (within the room) and places it by dialog_place
// over owner (nullptr: none) on owner's display: its frame is the one the
// window manager gave it, else owner's, else ASSUMED_WINDOW_FRAME where a
// manager runs. Returns the client rectangle given.
SDL_Rect dialog_window_place(SDL_Window* window, SDL_Window* owner, int w, int h);
// The room (dialog_room) a dialog of owner has on its display, its frame
// as dialog_window_place takes it.
SDL_Point dialog_window_room(SDL_Window* window, SDL_Window* owner);

// Gives the keyboard to window (long on the screen), a box or dialog over
// it having closed: the program sets the X input focus itself, and where a
// window manager runs asks it to activate the window as well; in full
// screen the manager alone gives it (sdl_window_take_keyboard).
void window_take_keyboard_back(SDL_Window* window);
