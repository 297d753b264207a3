/*
 * Works out where dialogs and message boxes stand and how large they may be, then applies that to
 * SDL windows. The pure functions window_fit_rect, dialog_room and dialog_place work on a usable
 * area and a frame. dialog_window_place and dialog_window_room gather those inputs from the
 * screen, from SDL's border sizes or an assumed frame, and from the owner's client rectangle.
 * window_take_keyboard_back hands the keyboard back to a window after a box over it closed.
 */
#include "host/window_place.h"

#include <algorithm>

#include "host/screen_area.h"
#include "host/sdl_window_hints.h"
#include "host/sdl_window_owner.h"

namespace {

// The usable area less the margin, where it has room for one.
SDL_Rect inside_margin(const SDL_Rect& usable) {
    // Example: a usable area {0, 0, 1920, 1080} gives {8, 8, 1904, 1064}; an area 16 pixels wide
    // or less is returned whole, with no margin.
    if (usable.w <= 2 * DIALOG_SCREEN_MARGIN || usable.h <= 2 * DIALOG_SCREEN_MARGIN) return usable;
    return {usable.x + DIALOG_SCREEN_MARGIN, usable.y + DIALOG_SCREEN_MARGIN, usable.w - 2 * DIALOG_SCREEN_MARGIN,
            usable.h - 2 * DIALOG_SCREEN_MARGIN};
}

// The usable area of the display window (else owner) is on; the whole
// display where it cannot be had.
SDL_Rect usable_of(SDL_Window* window, SDL_Window* owner) { return screen_area(owner ? owner : window).usable; }

bool borders_of(SDL_Window* window, WindowFrame& f) {
    f = {};
    if (!window || SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) {
        f = {};
        return false;
    }
    // Borders that read all zero count as telling nothing, so the owner's frame or the assumed one
    // is tried next; on a failed read f is zeroed again.
    return f.top + f.left + f.bottom + f.right > 0;
}

WindowFrame frame_of(SDL_Window* window, SDL_Window* owner) {
    WindowFrame f;
    // borders_of gives false for a null owner, so with no owner only the window's own borders or
    // the assumed frame apply.
    if (borders_of(window, f) || borders_of(owner, f)) return f;
    return assumed_frame(sdl_window_manager_running(owner ? owner : window));
}

}  // namespace

SDL_Rect window_fit_rect(const SDL_Rect& usable, const WindowFrame& frame, int x, int y, int w, int h) {
    const int frame_w = frame.left + frame.right, frame_h = frame.top + frame.bottom;
    // Example: usable {0, 0, 800, 600}, frame {28, 4, 4, 4} and w 1000 give w 792, and the frame's
    // x is clamped to 0, so the client comes back at x 4.
    w = std::clamp(w, 1, std::max(usable.w - frame_w, 1));
    h = std::clamp(h, 1, std::max(usable.h - frame_h, 1));
    x = std::clamp(x, usable.x, std::max(usable.x + usable.w - (w + frame_w), usable.x));
    y = std::clamp(y, usable.y, std::max(usable.y + usable.h - (h + frame_h), usable.y));
    return {x + frame.left, y + frame.top, w, h};
}

SDL_Point dialog_room(const SDL_Rect& usable, const WindowFrame& frame) {
    const SDL_Rect in = inside_margin(usable);
    return {std::max(in.w - frame.left - frame.right, 1), std::max(in.h - frame.top - frame.bottom, 1)};
}

SDL_Rect dialog_place(const SDL_Rect& usable, const SDL_Rect* owner, const WindowFrame& frame, int w, int h) {
    const SDL_Rect in = inside_margin(usable);
    const SDL_Rect over = owner ? *owner : in;
    // The frames' centres meet: the client's centre on the owner's.
    const int x = over.x + (over.w - w) / 2 - frame.left, y = over.y + (over.h - h) / 2 - frame.top;
    return window_fit_rect(in, frame, x, y, w, h);
}

SDL_Rect dialog_window_place(SDL_Window* window, SDL_Window* owner, int w, int h) {
    // A null window gets an empty rectangle, and nothing is changed.
    if (!window) return {0, 0, 0, 0};
    SDL_Rect over{};
    if (owner) {
        SDL_GetWindowPosition(owner, &over.x, &over.y);
        SDL_GetWindowSize(owner, &over.w, &over.h);
    }
    const SDL_Rect r = dialog_place(usable_of(window, owner), owner ? &over : nullptr, frame_of(window, owner), w, h);
    int cw = 0, ch = 0, cx = 0, cy = 0;
    SDL_GetWindowSize(window, &cw, &ch);
    // Size, then place, are set only where they differ from SDL's, so a window already in place
    // gets no request.
    if (cw != r.w || ch != r.h) SDL_SetWindowSize(window, r.w, r.h);
    SDL_GetWindowPosition(window, &cx, &cy);
    if (cx != r.x || cy != r.y) SDL_SetWindowPosition(window, r.x, r.y);
    return r;
}

SDL_Point dialog_window_room(SDL_Window* window, SDL_Window* owner) {
    return dialog_room(usable_of(window, owner), frame_of(window, owner));
}

void window_take_keyboard_back(SDL_Window* window) {
    // A hidden or minimised window is left alone.
    if (!window || (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return;
    // Some managers (metacity) give the keyboard elsewhere as a dialog
    // closes: it is asked for as well as set.
    sdl_window_take_keyboard(window, sdl_window_manager_running(window), true);
}
