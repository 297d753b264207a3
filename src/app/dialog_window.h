// A dialog in a top-level window of its own (Dear ImGui drawn into it):
// transient for and modal over the window it came from, sized to what the
// dialog draws, centred on its owner and whole on the screen
// (window_place.h), shown with the keyboard once its size is known.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "app/info_dialogs_frame.h"
#include "host/sdl_window.h"

class DialogWindow {
public:
    DialogWindow() = default;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    ~DialogWindow() { close(); }

    // Opens the window hidden over owner, the UI font holding font_texts;
    // its first frames size, place and show it. over_full_screen: the
    // program's main window is in full screen. False when it cannot be had.
    bool open(const char* title, HostWindow& owner, const std::vector<const char*>& font_texts,
              bool over_full_screen = false);
    // Closes it; the keyboard goes to keyboard_to (nullptr: its owner).
    void close(HostWindow* keyboard_to = nullptr);
    bool is_open() const { return host_.is_open(); }
    bool shown() const { return shown_; }
    uint32_t id() const { return host_.id(); }
    HostWindow& host() { return host_; }

    // One frame: draw() puts the dialog (dialog_begin ... dialog_end) in the
    // window's ImGui context.
    template <typename Draw> void frame(Draw draw) {
        host_.begin_frame();
        draw();
        end_frame();
    }
    // The screen changed size or usable area: the dialog takes the room it
    // has now and stands whole on the screen again.
    void screen_changed();
    // Raises it and gives it the keyboard (insist: in full screen as well,
    // sdl_window_take_keyboard).
    void take_keyboard(bool insist = false);
    // A key or text event meant for the program's windows while this is the
    // topmost dialog: its own, whichever window the server sent it to (it
    // may not show yet). Keys come before its first frame wait for it.
    void give_key(const SDL_Event& e);
    // Takes the keyboard back (now and then) from another of the program's
    // windows that has it: a window manager may give it to the window
    // clicked just before the dialog opened.
    void keep_keyboard(uint32_t now_ms);

private:
    void end_frame();
    void show();

    HostWindow host_;
    HostWindow* owner_ = nullptr;
    DialogRoom room_;
    int hidden_frames_ = 0, shown_frames_ = 0;
    bool shown_ = false;
    bool manager_ = false;  // a window manager ran as it opened
    bool framed_ = false;   // kept on the screen once the window manager framed and placed it
    int want_w_ = 0, want_h_ = 0;
    uint32_t claimed_ms_ = 0;
    int claims_ = 0;                     // by keep_keyboard since it showed
    int frames_ = 0;                     // drawn since it opened
    std::vector<SDL_Event> early_keys_;  // before its first frame
};
