#include "app/dialog_window.h"

#include <algorithm>
#include <cmath>

#include "host/sdl_window_hints.h"
#include "host/sdl_window_owner.h"
#include "host/window_place.h"

namespace {

// A dialog's size settles within its first frames (the first measures its
// contents); it shows once two agree, or after this many.
constexpr int HIDDEN_FRAMES_MAX = 4;
// Shown, it is kept whole on the screen for this many frames, or until
// the window manager tells its frame.
constexpr int PLACE_CHECK_FRAMES = 32;
constexpr uint32_t KEYBOARD_CLAIM_MS = 250;  // keep_keyboard asks at most this often

bool inside(const SDL_Rect& outer, const SDL_Rect& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w && r.y + r.h <= outer.y + outer.h;
}

}  // namespace

bool DialogWindow::open(const char* title, HostWindow& owner, const std::vector<const char*>& font_texts,
                        bool over_full_screen) {
    close();
    owner_ = &owner;
    const SDL_Point room = dialog_window_room(nullptr, owner.window());
    // Managers that keep a full screen above its other windows (metacity)
    // keep utility windows above it too, as the side windows.
    const uint32_t flags = SDL_WINDOW_HIDDEN | (over_full_screen ? SDL_WINDOW_UTILITY : 0);
    if (!host_.open(title, room.x, room.y, flags, font_texts)) return false;
    ImGuiContext* before = ImGui::GetCurrentContext();
    host_.enable_keyboard_navigation();
    room_ = {ImVec2(float(room.x), float(room.y)), ImVec2(0, 0)};
    ImGui::GetIO().UserData = &room_;
    ImGui::SetCurrentContext(before);
    sdl_window_mark_dialog(host_.window(), owner.window(), over_full_screen);
    manager_ = host_.manager_running();
    hidden_frames_ = shown_frames_ = 0;
    shown_ = framed_ = false;
    want_w_ = want_h_ = 0;
    frames_ = 0;
    early_keys_.clear();
    return true;
}

// The keyboard goes back before the window goes: a manager that sees the
// window with the keyboard go gives it to a window of its own choosing
// (metacity, now and then a side window).
void DialogWindow::close(HostWindow* keyboard_to) {
    if (!host_.is_open()) return;
    HostWindow* to = keyboard_to ? keyboard_to : owner_;
    if (shown_ && to) window_take_keyboard_back(to->window());
    host_.close();
    shown_ = false;
    owner_ = nullptr;
    early_keys_.clear();
}

void DialogWindow::end_frame() {
    host_.end_frame();
    // From its second frame on the dialog has its keys (dialog_had_keys).
    if (frames_++ == 0) {
        for (const SDL_Event& e : early_keys_) host_.process_event(e);
        early_keys_.clear();
    }
    const int w = int(std::ceil(room_.want.x)), h = int(std::ceil(room_.want.y));
    const bool settled = w == want_w_ && h == want_h_;
    want_w_ = w;
    want_h_ = h;
    if (!shown_) {
        if (settled || ++hidden_frames_ >= HIDDEN_FRAMES_MAX) show();
        return;
    }
    if (!settled) {
        dialog_window_place(host_.window(), owner_->window(), w, h);
    } else if (!framed_) {
        // The manager may frame it, or place it its own way (i3 centres it
        // on its owner, which may stand partly off the screen): it goes back
        // whole onto the screen, with the frame the manager tells once it
        // tells one.
        WindowFrame f;
        const bool known = host_.borders(f);
        if (!known) f = assumed_frame(manager_);
        const SDL_Rect c = host_.client_rect();
        if (!inside(host_.usable_area(), {c.x - f.left, c.y - f.top, c.w + f.left + f.right, c.h + f.top + f.bottom}))
            dialog_window_place(host_.window(), owner_->window(), w, h);
        framed_ = known || ++shown_frames_ >= PLACE_CHECK_FRAMES;
    }
}

void DialogWindow::show() {
    shown_ = true;
    if (want_w_ <= 0 || want_h_ <= 0) return;
    dialog_window_place(host_.window(), owner_->window(), want_w_, want_h_);
    SDL_ShowWindow(host_.window());
    claims_ = 0;
    take_keyboard();
}

// A window manager gives the keyboard to the window it activates, and it
// is set as well once the window is viewable (the X input focus set on a
// window the manager is still framing would be refused); in full screen
// the manager alone gives it.
void DialogWindow::take_keyboard(bool insist) {
    if (!shown_) return;
    sdl_window_take_keyboard(host_.window(), true, !manager_ || sdl_window_viewable(host_.window()), insist);
}

void DialogWindow::screen_changed() {
    if (!host_.is_open() || !owner_) return;
    const SDL_Point room = dialog_window_room(host_.window(), owner_->window());
    room_.room = ImVec2(float(room.x), float(room.y));
    framed_ = false;
    shown_frames_ = 0;
    if (shown_ && want_w_ > 0 && want_h_ > 0)
        dialog_window_place(host_.window(), owner_->window(), std::min(want_w_, room.x), std::min(want_h_, room.y));
}

void DialogWindow::give_key(const SDL_Event& e) {
    if (frames_ == 0) early_keys_.push_back(e);
    else host_.process_event(e);
}

void DialogWindow::keep_keyboard(uint32_t now_ms) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!shown_ || !focus || focus == host_.window() || now_ms - claimed_ms_ < KEYBOARD_CLAIM_MS) return;
    claimed_ms_ = now_ms;
    take_keyboard(++claims_ > MANAGER_KEYBOARD_CLAIMS);
}
