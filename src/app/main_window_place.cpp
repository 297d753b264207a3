// Where the main window's side windows and dialogs stand, and their
// stacking and keyboard where no window manager sees to them.
#include <vector>

#include "app/disk_panel.h"
#include "app/main_window_impl.h"
#include "app/main_window_view.h"
#include "video/video_state.h"

// The disk panel and the debug information stand beside the main window
// (above it in exclusive full screen, in the margins around the picture
// where they have room), their frames apart as far as the screen allows;
// once the window has its size and the window manager framed it, or gave
// no frame in time (at once where no manager runs: none will come, and a
// window moved a second late moves under a pointer already on it). The
// window manager may still move the window a little later (as when it
// leaves full screen): for that while, the side windows follow it. A side
// window not framed yet counts the main window's frame. In full screen a
// picture of another size places them again.
void MainWindow::place_side_windows() {
    WindowFrame f;
    const SDL_Rect client = main_.client_rect();
    const int w = client.w, h = client.h, x = client.x, y = client.y;
    const bool full = main_.full_screen();
    SDL_Rect picture{}, src{};
    if (full) {
        picture_rect(src, picture);
        picture.x += x;
        picture.y += y;
    }
    if (full && !side_place_due_ && !SDL_RectEquals(&picture, &placed_picture_)) place_side_windows_soon();
    const bool framed = full || main_.borders(f) || (side_place_due_ && !main_.manager_running());
    const bool settled = framed && (full || (w == want_w_ && h == want_h_));
    const bool waiting = now_ms() - side_place_asked_ms_ < FRAME_WAIT_MS;
    if (side_place_due_ ? !settled && waiting : !settled || !waiting || (x == placed_x_ && y == placed_y_)) return;
    side_place_due_ = false;
    manager_running_ = main_.manager_running();
    if (!full && !main_.borders(f)) f = frame_or_assumed(main_);
    std::vector<SideWindow> sides;
    for (HostWindow* side : {&panel_, &debug_}) {
        SideWindow s;
        if (!side->borders(s.frame)) s.frame = full ? frame_or_assumed(*side) : f;
        sides.push_back(s);
    }
    sides[0].w = panel_w_;
    sides[0].h = panel_h_;
    debug_.client_size(sides[1].w, sides[1].h);
    const SDL_Rect main{x, y, full ? w : want_w_, full ? h : want_h_};  // the size asked, whatever came yet
    const SDL_Rect area = full ? main_.display_area() : main_.usable_area();
    const WindowPlaces at =
        side_windows_place(area, main, full ? WindowFrame{} : f, sides, full, menu_height_, picture);
    placed_picture_ = picture;
    if (at.main.x != main.x || at.main.y != main.y) {  // moved to make room: its origin from now on
        const SDL_Rect screen = main_.display_area();
        g_video_host.g_window_origin_x = at.main.x - f.left - screen.x;
        g_video_host.g_window_origin_y = at.main.y - f.top - screen.y;
        SDL_SetWindowPosition(main_.window(), at.main.x, at.main.y);
    }
    placed_x_ = at.main.x;
    placed_y_ = at.main.y;
    SDL_SetWindowPosition(panel_.window(), at.sides[0].x, at.sides[0].y);
    SDL_SetWindowPosition(debug_.window(), at.sides[1].x, at.sides[1].y);
}

// The frame a window has, or where the window manager tells none (i3),
// the assumed one.
WindowFrame MainWindow::frame_or_assumed(const HostWindow& w) const {
    WindowFrame f;
    if (!w.borders(f)) f = assumed_frame(manager_running_);
    return f;
}

// Every window in its place and drawn, the menu bar included: before a box
// waits over them, with no frame of theirs to come meanwhile. A box asked
// for while they are drawn (the option sheet's OK) finds them drawn.
void MainWindow::show_windows() {
    if (drawing_) return;
    side_events_ = true;
    while (side_place_due_) {  // place_side_windows gives up in FRAME_WAIT_MS
        SDL_PumpEvents();
        keep_client_size();
        place_side_windows();
        if (side_place_due_) SDL_Delay(WINDOW_POLL_MS);
    }
    draw_windows();
}

// The side windows are placed again at the next frame.
void MainWindow::place_side_windows_soon() {
    side_place_due_ = true;
    side_place_asked_ms_ = now_ms();
}

// Where no window manager stacks the windows, raising the main window put
// it over the side windows: they go back above it, and the open dialogs
// above them.
void MainWindow::keep_sides_above() {
    if (main_.manager_running()) return;
    panel_.raise_only();
    debug_.raise_only();
    for (DialogWindow* d : open_dialogs_) d->host().raise_only();
}

// Where no window manager gives a window the keyboard, a click on the main
// window does.
void MainWindow::take_keyboard_at_click(HostWindow& clicked) {
    if (&clicked != &main_ || SDL_GetKeyboardFocus() == main_.window() || main_.manager_running()) return;
    SDL_SetWindowInputFocus(main_.window());
}
