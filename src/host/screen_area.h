// The screen a window stands on as the X server has it now. SDL 2 keeps
// the display's size it read at its start, though the screen may change
// size later (a laptop leaving its monitor, a virtual machine's window
// made smaller or larger), and a window manager may change what of it is
// usable (a panel added).
#pragma once

#include <SDL.h>

#include <cstdint>

struct ScreenArea {
    SDL_Rect display{};  // the whole display
    SDL_Rect usable{};   // what the window manager leaves for windows
};

inline bool screen_areas_equal(const ScreenArea& a, const ScreenArea& b) {
    return SDL_RectEquals(&a.display, &b.display) && SDL_RectEquals(&a.usable, &b.usable);
}

// The display holding window (nullptr: the first) and its usable area. On
// X11 with one display, the monitor the window is on as the server has it
// now (RandR; else the root window) and the window manager's work area
// (_NET_WORKAREA) within it; else SDL's.
ScreenArea screen_area(SDL_Window* window);

// Notices a change of a window's screen area, looking at most every
// POLL_MS (the X server tells SDL 2 nothing of it).
class ScreenWatch {
public:
    static constexpr uint32_t POLL_MS = 250;
    // True once when the area changed since the last look (the first look
    // only notes it).
    bool changed(SDL_Window* window, uint32_t now_ms);
    // The area as the last look found it.
    const ScreenArea& area() const { return area_; }

private:
    ScreenArea area_;
    bool seen_ = false;
    uint32_t looked_ms_ = 0;
};
