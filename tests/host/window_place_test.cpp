// Where a dialog or a box stands: centred on its owner, whole on the usable
// screen with its frame and margin, shrunk only where the screen is
// smaller than it.
#include <gtest/gtest.h>

#include "host/window_place.h"

namespace {

TEST(WindowPlace, DialogsStandCentredOnTheirOwnerWholeOnTheScreen) {
    const SDL_Rect small{0, 0, 800, 600}, large{0, 0, 1280, 1024};
    const SDL_Rect with_bar{0, 0, 800, 576};    // a task bar at the foot
    const SDL_Rect second{1280, 0, 1024, 768};  // the owner on a second display
    const WindowFrame none{}, framed{24, 2, 2, 2};
    const SDL_Rect main{15, 32, 768, 534}, panel{15, 370, 480, 230}, beside{1300, 100, 640, 480};
    struct Case {
        const char* what;
        SDL_Rect usable;
        const SDL_Rect* owner;
        WindowFrame frame;
        int w, h;
        SDL_Rect want;  // the client rectangle
    } cases[] = {
        {"centred on the owner", large, &main, none, 560, 416, {119, 91, 560, 416}},
        {"the frames' centres meet", large, &main, framed, 560, 416, {119, 91, 560, 416}},
        {"no owner: the screen's middle", small, nullptr, none, 400, 200, {200, 200, 400, 200}},
        {"moved up off the screen's foot", small, &panel, framed, 520, 450, {10, 140, 520, 450}},
        {"above a task bar", with_bar, &panel, none, 520, 450, {8, 118, 520, 450}},
        {"kept off the left edge", small, &panel, none, 700, 200, {8, 385, 700, 200}},
        {"shrunk to a screen too small", small, &main, framed, 1000, 700, {10, 32, 780, 558}},
        {"on the owner's display", second, &beside, none, 300, 200, {1470, 240, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SDL_Rect r = dialog_place(c.usable, c.owner, c.frame, c.w, c.h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(WindowPlace, TheRoomIsTheUsableScreenLessFrameAndMargin) {
    EXPECT_EQ(dialog_room({0, 0, 800, 600}, {}).x, 784);
    EXPECT_EQ(dialog_room({0, 0, 800, 600}, {}).y, 584);
    EXPECT_EQ(dialog_room({0, 20, 800, 556}, {24, 2, 2, 2}).x, 780);
    EXPECT_EQ(dialog_room({0, 20, 800, 556}, {24, 2, 2, 2}).y, 514);
}

// A frame whose four sides all differ: each side counts where it stands
// (the title bar above, the thick border right), in the fit and the
// placing alike.
TEST(WindowPlace, UnevenFramesCountEachSideWhereItStands) {
    const WindowFrame uneven{30, 3, 7, 11};  // top, left, bottom, right
    const SDL_Rect usable{100, 50, 800, 600};
    struct Fit {
        const char* what;
        int x, y, w, h;
        SDL_Rect want;
    } fits[] = {
        {"fits as asked", 200, 100, 300, 200, {203, 130, 300, 200}},
        {"moved in from the right and the foot", 700, 500, 300, 200, {589, 443, 300, 200}},
        {"moved in from the left and the top", 0, 0, 300, 200, {103, 80, 300, 200}},
        {"shrunk to the usable area", 0, 0, 1000, 900, {103, 80, 786, 563}},
    };
    for (const Fit& c : fits) {
        SCOPED_TRACE(c.what);
        const SDL_Rect r = window_fit_rect(usable, uneven, c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
    const SDL_Rect small{0, 0, 800, 600};
    const SDL_Rect main{15, 32, 768, 534}, panel{15, 370, 480, 230}, right{600, 100, 200, 100};
    struct Place {
        const char* what;
        const SDL_Rect* owner;
        int w, h;
        SDL_Rect want;
    } places[] = {
        {"the client's centre on the owner's", &main, 560, 416, {119, 91, 560, 416}},
        {"no owner: the screen's middle", nullptr, 400, 200, {200, 200, 400, 200}},
        {"moved up off the screen's foot", &panel, 520, 450, {11, 135, 520, 450}},
        {"kept off the right edge", &right, 300, 100, {481, 100, 300, 100}},
        {"shrunk to a screen too small", &main, 1000, 700, {11, 38, 770, 547}},
    };
    for (const Place& c : places) {
        SCOPED_TRACE(c.what);
        const SDL_Rect r = dialog_place(small, c.owner, uneven, c.w, c.h);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
    EXPECT_EQ(dialog_room(small, uneven).x, 770);
    EXPECT_EQ(dialog_room(small, uneven).y, 547);
}

}  // namespace
