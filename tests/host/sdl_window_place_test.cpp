// A window's place within the usable screen, and the cursor over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sdl_window.h"
#include "support/script_runs.h"
#include "support/test_folder.h"
#include "support/xvfb_run.h"

namespace fs = std::filesystem;

namespace {

// Whatever size is asked, the window fits the usable screen and stays on it.
TEST(SdlWindowPlace, TheWindowFitsTheUsableScreenAndStaysOnIt) {
    const SDL_Rect screen{0, 0, 1280, 1024};
    const SDL_Rect with_panel{0, 28, 1280, 996};  // a panel on top
    const WindowFrame none{}, framed{24, 2, 2, 2};
    struct Case {
        SDL_Rect usable;
        WindowFrame frame;
        int x, y, w, h;
        SDL_Rect want;  // the client rectangle
    } cases[] = {
        {screen, none, 255, 245, 768, 534, {255, 245, 768, 534}},                          // fits where asked
        {screen, none, 255, 245, 1275, 1004, {5, 20, 1275, 1004}},                         // moved back onto the screen
        {screen, none, 255, 245, 1600, 1200, {0, 0, 1280, 1024}},                          // cut to the screen
        {with_panel, framed, 255, 0, 1275, 1004, {3, 52, 1275, 970}},                      // frame and panel counted
        {screen, none, -4, -30, 640, 480, {0, 0, 640, 480}},                               // an origin off the top left
        {{1280, 0, 1024, 768}, none, 1280 + 600, 0, 640, 480, {1280 + 384, 0, 640, 480}},  // a second display
    };
    for (const Case& c : cases) {
        SDL_Rect r = window_fit_rect(c.usable, c.frame, c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
    }
}

// The frames of main and sides at the places given (clients' corners).
std::vector<SDL_Rect> frames_at(const WindowPlaces& at, const SDL_Rect& main, const WindowFrame& main_frame,
                                const std::vector<SideWindow>& sides) {
    const auto framed = [](SDL_Point p, int w, int h, const WindowFrame& f) {
        return SDL_Rect{p.x - f.left, p.y - f.top, w + f.left + f.right, h + f.top + f.bottom};
    };
    std::vector<SDL_Rect> r{framed(at.main, main.w, main.h, main_frame)};
    for (size_t i = 0; i < sides.size() && i < at.sides.size(); ++i)
        r.push_back(framed(at.sides[i], sides[i].w, sides[i].h, sides[i].frame));
    return r;
}

bool apart(const SDL_Rect& a, const SDL_Rect& b) { return !SDL_HasIntersection(&a, &b); }

// The disk panel and the debug information stand beside the main window,
// frames counted: on a screen with room they cover neither it nor each
// other, the main window moving as little as it must to make room; on a
// small one every frame stays on the screen and no title bar is covered.
TEST(SdlWindowPlace, SideWindowsStandBesideTheMainWindowFramesApart) {
    const WindowFrame frame{20, 1, 1, 1};  // openbox's
    const std::vector<SideWindow> ours{{480, 230, frame}, {360, 130, frame}};
    const SDL_Rect centred{256, 264, 768, 534};  // the start's on 1280 x 1024
    struct Case {
        const char* what;
        SDL_Rect usable, main;
        bool main_fixed;
        std::vector<SideWindow> sides;
        SDL_Point main_at;            // the main window's client corner
        std::vector<SDL_Point> want;  // the sides' client corners
        bool apart;                   // no frame covers another
    } cases[] = {
        {"room on the right: a column there",
         {0, 0, 1920, 1080},
         {576, 272, 768, 534},
         false,
         ours,
         {576, 272},
         {{1346, 272}, {1346, 523}},
         true},
        {"centred on 1280 x 1024: the main window moves 7 down, the panel above it, the debug window beside",
         {0, 0, 1280, 1024},
         centred,
         false,
         ours,
         {256, 271},
         {{256, 20}, {738, 20}},
         true},
        {"main at the top right: a column below it",
         {0, 0, 1280, 1024},
         {511, 20, 768, 534},
         false,
         ours,
         {511, 20},
         {{511, 575}, {511, 826}},
         true},
        {"main at the bottom right: on its left",
         {0, 0, 1280, 1024},
         {511, 489, 768, 534},
         false,
         ours,
         {511, 489},
         {{29, 489}, {29, 740}},
         true},
        {"a second display with a panel on top",
         {1920, 30, 1280, 994},
         {1920 + 256, 50, 768, 534},
         false,
         ours,
         {1920 + 256, 50},
         {{1920 + 256, 605}, {1920 + 738, 605}},
         true},
        {"the panel grown for its chooser, no room beside: whole on the screen, under the main window's title bar",
         {0, 0, 1280, 1024},
         centred,
         false,
         {{560, 460, frame}, {360, 130, frame}},
         {256, 264},
         {{256, 563}, {256, 113}},
         false},
        {"fixed and no room: below, over the picture, not over the title bar",
         {0, 0, 1280, 1024},
         centred,
         true,
         ours,
         {256, 264},
         {{256, 793}, {256, 113}},
         false},
        {"full screen: the sides over the picture, each title bar uncovered",
         {0, 0, 640, 480},
         {0, 0, 640, 480},
         true,
         ours,
         {0, 0},
         {{159, 20}, {159, 271}},
         false},
        {"no room anywhere: on the screen, no title bar covered",
         {0, 0, 800, 600},
         {16, 42, 768, 534},
         false,
         ours,
         {16, 42},
         {{16, 369}, {16, 218}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowFrame main_frame = c.main.x == 0 && c.main.y == 0 ? WindowFrame{} : frame;  // full screen: none
        const WindowPlaces at = side_windows_place(c.usable, c.main, main_frame, c.sides, c.main_fixed);
        ASSERT_EQ(at.sides.size(), c.sides.size());
        EXPECT_EQ(at.main.x, c.main_at.x);
        EXPECT_EQ(at.main.y, c.main_at.y);
        for (size_t i = 0; i < at.sides.size(); ++i) {
            EXPECT_EQ(at.sides[i].x, c.want[i].x) << "window " << i;
            EXPECT_EQ(at.sides[i].y, c.want[i].y) << "window " << i;
        }
        const std::vector<SDL_Rect> f = frames_at(at, c.main, main_frame, c.sides);
        bool all_apart = true;
        for (size_t i = 0; i < f.size(); ++i) {
            EXPECT_TRUE(SDL_HasIntersection(&f[i], &c.usable) && f[i].x >= c.usable.x && f[i].y >= c.usable.y &&
                        f[i].x + f[i].w <= c.usable.x + c.usable.w && f[i].y + f[i].h <= c.usable.y + c.usable.h)
                << "window " << i << " whole on the screen";
            for (size_t j = 0; j < f.size(); ++j) {
                if (j == i) continue;
                if (j > i) all_apart = all_apart && apart(f[i], f[j]);
                // A title bar: the top rows of a frame; side windows stand above the main window.
                const int top = j == 0 ? main_frame.top : c.sides[j - 1].frame.top;
                const SDL_Rect title{f[j].x, f[j].y, f[j].w, top};
                if (i > 0) { EXPECT_TRUE(apart(f[i], title)) << "window " << i << " covers the title bar of " << j; }
            }
        }
        EXPECT_EQ(all_apart, c.apart);
    }
}

// In full screen (no frame, the menu bar on top, the picture at its size
// in the middle) a side window that has room in the black margins stands
// there, beside the picture or the other side window: it covers neither
// the picture, the menu bar nor the other. One without room stands as
// without a picture (the table's cases hold the places that gives).
TEST(SdlWindowPlace, InFullScreenTheSideWindowsStandInTheMarginsWhereTheyHaveRoom) {
    const WindowFrame frame{20, 1, 1, 1};  // openbox's
    const std::vector<SideWindow> ours{{480, 230, frame}, {360, 130, frame}};
    constexpr int MENU = 19;
    struct Case {
        const char* what;
        SDL_Rect screen, picture;
        std::vector<SDL_Point> want;  // the sides' client corners
        std::vector<bool> in_margin;  // clear of the picture and the menu bar
    } cases[] = {
        {"1920 x 1080: a column right of the picture",
         {0, 0, 1920, 1080},
         {640, 293, 640, 512},
         {{1281, 313}, {1281, 564}},
         {true, true}},
        {"a small picture on 1280 x 1024: a row below it",
         {0, 0, 1280, 1024},
         {384, 393, 512, 256},
         {{385, 669}, {867, 669}},
         {true, true}},
        {"640 x 512 on 1280 x 1024: the panel has no room (below, as without a picture), the debug window above",
         {0, 0, 1280, 1024},
         {320, 265, 640, 512},
         {{1, 793}, {321, 134}},
         {false, true}},
        {"a second display: the margins are its own",
         {1920, 0, 1920, 1080},
         {1920 + 640, 293, 640, 512},
         {{1920 + 1281, 313}, {1920 + 1281, 564}},
         {true, true}},
        {"640 x 512 on 800 x 600: no room, as without a picture",
         {0, 0, 800, 600},
         {80, 53, 640, 512},
         {{1, 369}, {1, 218}},
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlaces at = side_windows_place(c.screen, c.screen, WindowFrame{}, ours, true, MENU, c.picture);
        ASSERT_EQ(at.sides.size(), ours.size());
        EXPECT_EQ(at.main.x, c.screen.x);
        EXPECT_EQ(at.main.y, c.screen.y);
        const std::vector<SDL_Rect> f = frames_at(at, c.screen, WindowFrame{}, ours);
        const SDL_Rect menu{c.screen.x, c.screen.y, c.screen.w, MENU};
        for (size_t i = 0; i < at.sides.size(); ++i) {
            EXPECT_EQ(at.sides[i].x, c.want[i].x) << "window " << i;
            EXPECT_EQ(at.sides[i].y, c.want[i].y) << "window " << i;
            const SDL_Rect& s = f[i + 1];
            EXPECT_TRUE(s.x >= c.screen.x && s.y >= c.screen.y && s.x + s.w <= c.screen.x + c.screen.w &&
                        s.y + s.h <= c.screen.y + c.screen.h)
                << "window " << i << " whole on the screen";
            EXPECT_TRUE(apart(s, menu)) << "window " << i << " over the menu bar";
            EXPECT_EQ(apart(s, c.picture), c.in_margin[i]) << "window " << i;
        }
        EXPECT_TRUE(apart(f[1], f[2])) << "the side windows apart";
    }
}

// Set in the copy of the cursor test that runs under a virtual X server.
constexpr char UNDER_X[] = "ZOLM_CURSOR_TEST_UNDER_X";

// The window under the pointer sets the cursor: its own when it has one,
// else the one its dialogs ask for. SDL's dummy display has no cursors: the
// test runs itself again under a virtual X server.
TEST(SdlWindowPlace, TheWindowUnderThePointerSetsItsCursor) {
    if (!std::getenv(UNDER_X)) {
        if (!have_program("xvfb-run")) GTEST_SKIP() << "xvfb-run is needed (scripts/deps.sh installs it)";
        const TestFolder folder("zolm-cursor");
        ASSERT_FALSE(folder.path().empty()) << "no folder of its own";
        const fs::path out = folder.path() / "out.txt";
        // The X libraries' own allocations are no leak of ours.
        const std::string cmd = std::string(UNDER_X) + "=1 ASAN_OPTIONS=detect_leaks=0 timeout 60 " +
                                xvfb_run("640x480") + " '" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter=SdlWindowPlace.TheWindowUnderThePointerSetsItsCursor >'" +
                                out.string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        const std::string text = file_text(out);
        EXPECT_EQ(rc, 0) << text;
        EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        HostWindow w;
        ASSERT_TRUE(w.open("cursor", 320, 200, SDL_WINDOW_SHOWN, {}));
        const uint8_t shape[2] = {0x18, 0x18};  // 8 x 1 dots
        SDL_Cursor* cross = SDL_CreateCursor(shape, shape, 8, 1, 4, 0);
        ASSERT_NE(cross, nullptr) << "no cursors on this display: " << SDL_GetError();
        SDL_WarpMouseInWindow(w.window(), 100, 100);
        for (int i = 0; i < 50 && SDL_GetMouseFocus() != w.window(); i++) {  // X tells it a little later
            SDL_Delay(10);
            SDL_PumpEvents();
        }
        ASSERT_EQ(SDL_GetMouseFocus(), w.window());
        w.set_cursor_override(cross);
        w.begin_frame();
        w.end_frame();
        EXPECT_EQ(SDL_GetCursor(), cross);
        w.set_cursor_override(nullptr);
        w.begin_frame();
        w.end_frame();
        EXPECT_NE(SDL_GetCursor(), cross) << "the arrow the dialogs ask for";
        w.close();
        SDL_FreeCursor(cross);
    }
    SDL_Quit();
}

}  // namespace
