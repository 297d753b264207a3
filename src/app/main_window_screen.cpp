// The screen changing size or usable area under the program's windows:
// each is placed again whole on it, as at the start.
#include "app/main_window_impl.h"
#include "host/display_mode.h"
#include "host/sdl_window_owner.h"
#include "video/video_state.h"

// The desktop's size less the main window's frame and menu bar (the
// "全画面拡大" picture's room).
void MainWindow::take_screen_size() {
    VideoHost& v = g_video_host;
    const SDL_Rect screen = screen_area(main_.window()).display;
    int32_t ow, oh;
    display_outer_size(0, 0, ow, oh);
    v.screen_width = screen.w - ow;
    v.screen_height = screen.h - oh;
}

// Looks at the screen now and then (draw_windows); a change places every
// window again.
void MainWindow::watch_screen(bool keyboard_back) {
    const uint32_t now = now_ms();
    const bool keyboard = SDL_GetKeyboardFocus() != nullptr;
    if (screen_watch_.changed(main_.window(), now)) {
        keyboard_back_ = keyboard || now - keyboard_seen_ms_ < KEYBOARD_LOST_MS;
        screen_changed();
        return;
    }
    if (keyboard) keyboard_seen_ms_ = now;
    if (!screen_settling_) return;
    if (now - screen_changed_ms_ >= SCREEN_SETTLE_MS) {
        screen_settling_ = false;
        return;
    }
    if (keyboard_back && keyboard_back_ && !keyboard && now - keyboard_claimed_ms_ >= ScreenWatch::POLL_MS) {
        keyboard_claimed_ms_ = now;
        give_focus();
    }
    if (side_place_due_) return;
    // Some managers (icewm) move windows on the new screen without telling
    // them: the places the X server has are taken.
    for (HostWindow* w : {&main_, &panel_, &debug_}) sdl_window_sync_place(w->window());
    for (DialogWindow* d : open_dialogs_) sdl_window_sync_place(d->host().window());
    const SDL_Rect c = main_.client_rect();
    if (c.x != placed_x_ || c.y != placed_y_) place_side_windows_soon();
}

// The main window stays where it is, moved the least onto the screen and
// sized as the picture asks within it (a full screen follows the display
// itself); the side windows stand beside it again, and each open dialog
// is sized to the room it has now and placed whole again.
void MainWindow::screen_changed() {
    take_screen_size();
    screen_changed_ms_ = now_ms();
    screen_settling_ = true;
    g_video_host.g_relayout_request = 1;  // a picture sized by the screen ("全画面拡大")
    fit_client();
    place_side_windows_soon();
    for (DialogWindow* d : open_dialogs_) d->screen_changed();
}

// While a box waits over the windows: the screen watched, the main window
// given its size and the side windows placed, nothing drawn.
void MainWindow::keep_places() {
    if (drawing_) return;
    watch_screen(false);
    keep_client_size();
    place_side_windows();
}
