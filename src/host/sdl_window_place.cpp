// Where the main window's side windows stand: beside it, or in the
// margins of a full screen's picture.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/sdl_window.h"

namespace {

int overlap_area(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{};
    return SDL_IntersectRect(&a, &b, &both) ? both.w * both.h : 0;
}

SDL_Rect framed(int x, int y, int w, int h, const WindowFrame& f) {
    return {x - f.left, y - f.top, w + f.left + f.right, h + f.top + f.bottom};
}

// A window's frame and its title bar; side windows stand above the others.
struct Placed {
    SDL_Rect frame, title;
    bool side;
};

struct Spot {
    SDL_Rect frame;
    int cover;  // of the frames placed
};

// The frame of a w x h side window with a title bar title_h rows high
// beside one of the windows placed (right of, below, left of or above it,
// the last placed first), moved onto `usable`: the first that covers none;
// else one that hides no title bar (whichever of two side windows is on
// top) and covers the least, or failing that the least covering one.
Spot place_beside(const SDL_Rect& usable, const std::vector<Placed>& placed, int w, int h, int title_h) {
    Spot best{{}, -1};
    bool best_hides = true;
    for (auto next = placed.rbegin(); next != placed.rend(); ++next) {
        const SDL_Rect& t = next->frame;
        const SDL_Point beside[] = {{t.x + t.w, t.y}, {t.x, t.y + t.h}, {t.x - w, t.y}, {t.x, t.y - h}};
        for (const SDL_Point& at : beside) {
            const SDL_Rect r{std::clamp(at.x, usable.x, std::max(usable.x + usable.w - w, usable.x)),
                             std::clamp(at.y, usable.y, std::max(usable.y + usable.h - h, usable.y)), w, h};
            const SDL_Rect title{r.x, r.y, r.w, title_h};
            int cover = 0;
            bool hides = false;
            for (const Placed& other : placed) {
                cover += overlap_area(r, other.frame);
                hides =
                    hides || overlap_area(r, other.title) > 0 || (other.side && overlap_area(title, other.frame) > 0);
            }
            if (best.cover < 0 || hides < best_hides || (hides == best_hides && cover < best.cover)) {
                best = {r, cover};
                best_hides = hides;
            }
            if (cover == 0) return best;
        }
    }
    return best;
}

// The side windows' frames around the main window's frame, placed one
// after the other; all_free tells whether none covers another. With a
// picture (full screen) a side window that has room in the margins around
// it stands there, clear of the picture and of the main window's title
// band; the others stand as beside a window.
std::vector<SDL_Rect> place_around(const SDL_Rect& usable, const Placed& main, const std::vector<SideWindow>& sides,
                                   const SDL_Rect& picture, bool& all_free) {
    std::vector<Placed> placed{main};
    std::vector<Placed> margins{{main.title, main.title, false}, {picture, {}, false}};
    std::vector<SDL_Rect> frames;
    all_free = true;
    for (const SideWindow& s : sides) {
        const int w = s.w + s.frame.left + s.frame.right, h = s.h + s.frame.top + s.frame.bottom;
        Spot at{{}, -1};
        if (!SDL_RectEmpty(&picture)) at = place_beside(usable, margins, w, h, s.frame.top);
        if (at.cover != 0) {
            at = place_beside(usable, placed, w, h, s.frame.top);
            all_free = all_free && at.cover == 0;
        }
        const Placed side{at.frame, {at.frame.x, at.frame.y, at.frame.w, s.frame.top}, true};
        placed.push_back(side);
        margins.push_back(side);
        frames.push_back(at.frame);
    }
    return frames;
}

}  // namespace

WindowPlaces side_windows_place(const SDL_Rect& usable, const SDL_Rect& main, const WindowFrame& main_frame,
                                const std::vector<SideWindow>& sides, bool main_fixed, int main_band,
                                const SDL_Rect& picture) {
    const SDL_Rect own = framed(main.x, main.y, main.w, main.h, main_frame);
    // The main window's frame where it is; then moved just enough to make
    // room on one side for a side window, or to an edge or a corner of the
    // usable area: the nearest first.
    const int left = usable.x, top = usable.y;
    const int right = std::max(usable.x + usable.w - own.w, left), bottom = std::max(usable.y + usable.h - own.h, top);
    std::vector<SDL_Point> tries{{own.x, own.y}};
    if (!main_fixed) {
        const auto at = [&](int x, int y) {
            tries.push_back({std::clamp(x, left, right), std::clamp(y, top, bottom)});
        };
        for (const SideWindow& s : sides) {
            const int w = s.w + s.frame.left + s.frame.right, h = s.h + s.frame.top + s.frame.bottom;
            at(own.x, top + h);
            at(own.x, bottom - h);
            at(left + w, own.y);
            at(right - w, own.y);
        }
        for (int y : {own.y, top, bottom})
            for (int x : {own.x, left, right}) at(x, y);
        std::stable_sort(tries.begin() + 1, tries.end(), [&](const SDL_Point& a, const SDL_Point& b) {
            return std::abs(a.x - own.x) + std::abs(a.y - own.y) < std::abs(b.x - own.x) + std::abs(b.y - own.y);
        });
    }
    std::vector<SDL_Rect> frames;
    SDL_Point main_at = tries.front();
    for (const SDL_Point& t : tries) {
        bool all_free = false;
        const SDL_Rect f{t.x, t.y, own.w, own.h};
        const SDL_Rect moved{picture.x + t.x - own.x, picture.y + t.y - own.y, picture.w, picture.h};
        std::vector<SDL_Rect> around =
            place_around(usable, {f, {f.x, f.y, f.w, main_frame.top + main_band}, false}, sides, moved, all_free);
        if (&t == &tries.front() || all_free) {
            frames = around;
            main_at = t;
        }
        if (all_free) break;
    }
    WindowPlaces places{{main_at.x + main_frame.left, main_at.y + main_frame.top}, {}};
    for (size_t i = 0; i < frames.size(); ++i)
        places.sides.push_back({frames[i].x + sides[i].frame.left, frames[i].y + sides[i].frame.top});
    return places;
}
