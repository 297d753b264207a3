// The main window's full screen as the window manager keeps it: a full
// screen the manager takes away (its own key, a window it activated) is
// DirectDraw turned off, as in the option sheet; and a window leaving full
// screen stands again where it stood before it.
#include "app/main_window_impl.h"
#include "host/sdl_window_hints.h"
#include "machine/settings.h"
#include "video/frame_buffer.h"
#include "video/video_state.h"

// Once the manager has granted the full screen, a full screen it no longer
// holds is left: the desktop's mode comes back, the sheet (open or opened
// later) shows DirectDraw off, and the window is placed as a window again.
void MainWindow::follow_full_screen() {
    if (!main_.full_screen()) {
        full_screen_granted_ = false;
        return;
    }
    const uint32_t now = now_ms();
    if (now - full_screen_checked_ms_ < FULL_SCREEN_CHECK_MS) return;
    full_screen_checked_ms_ = now;
    bool full = false;
    if (!sdl_window_manager_full_screen(main_.window(), full)) return;
    if (full || !full_screen_granted_) {
        full_screen_granted_ = full;
        return;
    }
    full_screen_granted_ = false;
    g_settings.ddraw = 0;
    if (sheet_.open && sheet_.active == PAGE_SCREEN) sheet_.values[OPT_DDRAW] = 0;
    ddraw_setup();
}

// In full screen the window manager alone gives the keyboard back to the
// main window (a dialog or box closed, a click into the panel); one that
// does not (metacity) is asked again, and after a while the focus is set
// all the same. A manager may also give it to a side window a moment
// after it gave it to the main window (metacity): while the change
// settles it is asked back from there.
void MainWindow::keep_main_keyboard() {
    if (!main_keyboard_due_) return;
    const uint32_t now = now_ms();
    const bool settling = now - main_keyboard_since_ms_ < MAIN_KEYBOARD_SETTLE_MS;
    const bool has_it = SDL_GetKeyboardFocus() == main_.window();
    if (!open_dialogs_.empty() || !main_.full_screen() || (has_it && !settling)) {
        main_keyboard_due_ = false;
        return;
    }
    if (has_it || now - main_keyboard_claimed_ms_ < MAIN_KEYBOARD_CLAIM_MS) return;
    main_keyboard_claimed_ms_ = now;
    sdl_window_take_keyboard(main_.window(), true, true, ++main_keyboard_claims_ > MANAGER_KEYBOARD_CLAIMS);
}

void MainWindow::keep_main_keyboard_soon() {
    main_keyboard_due_ = true;
    main_keyboard_since_ms_ = main_keyboard_claimed_ms_ = now_ms();
    main_keyboard_claims_ = 0;
}

// Where the window stands (its frame's top-left from the display's, as
// the window origin counts it), before a full screen takes it.
void MainWindow::note_windowed_place() {
    if (main_.full_screen()) return;
    WindowFrame f;
    main_.borders(f);
    const SDL_Rect client = main_.client_rect(), screen = main_.display_area();
    windowed_at_ = {client.x - f.left - screen.x, client.y - f.top - screen.y};
    windowed_known_ = true;
}

// Out of full screen: the window origin is the place noted before it
// (the full screen's mode had centred it on that mode's screen).
void MainWindow::back_to_windowed_place() {
    in_full_screen_ = false;
    if (!windowed_known_) return;
    g_video_host.g_window_origin_x = windowed_at_.x;
    g_video_host.g_window_origin_y = windowed_at_.y;
}
