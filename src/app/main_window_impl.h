// The main window's object, shared by its source files.
#pragma once

#include <SDL.h>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_window.h"
#include "app/headless.h"
#include "app/info_dialogs.h"
#include "app/option_sheet.h"
#include "app/run_loop.h"
#include "host/screen_area.h"
#include "host/sdl_events.h"
#include "host/sdl_joysticks.h"
#include "host/sdl_window.h"
#include "video/frame_buffer.h"

// The window's picture area before the first frame sets its size.
inline constexpr int START_WIDTH = 768, START_HEIGHT = 512;

class MainWindow : public RunLoopHost {
public:
    explicit MainWindow(const HeadlessOptions& options) : options_(options) {}

    bool open();  // the three windows, the picture (OnInitDialog)
    void run();   // the main dialog's loop
    // The end of the program: the settings saved, every image written back,
    // the sound file closed; the exit status. Done before close.
    int finish();
    // The display's loss: the run ends as at AC plug (the outputs asked for,
    // the machine's files, then finish) without touching a window; the
    // exit status.
    int end_without_display();
    void close();
    bool images_refused() const { return images_refused_; }

    // RunLoopHost
    bool pump() override;
    bool has_focus() override;
    void wait_event(uint32_t ms) override;
    uint32_t now_ms() override;
    void run_slice(uint32_t step_flag) override;
    void draw_frame() override;
    void refresh_panel() override;
    void take_notice() override;
    void show_statistics(const std::string& title) override;
    // The console debugger's idle hook at its prompt; the milliseconds to
    // wait for a line before the next call.
    uint32_t prompt_idle();

    // Menu commands.
    void on_command(uint32_t id);
    void on_ok();      // "reset"
    void on_cancel();  // "AC plug" and the close box
    void on_debugger();
    // init_start; a failure is told on stderr, with "reset" to try again
    // when window_stays. 0 on success.
    uint32_t start_machine(bool window_stays);
    void run_option_sheet();
    void run_information();

    // Draws every window once (the picture as the texture holds it), then
    // runs a command chosen in the menu.
    void redraw();
    void draw_windows();
    // Places and draws every window before a box waits over them.
    void show_windows();
    // While a box waits over them: the windows kept in their places (the
    // screen may change meanwhile), nothing drawn.
    void keep_places();
    // The end of a run: the window shot, the screenshot and the RAM dump the
    // options ask for; a failure is told on stderr and fails the program.
    void write_outputs();

private:
    void handle_event(const SDL_Event& e, bool& stop_pump);
    void main_window_event(const SDL_Event& e, bool& stop_pump);
    void side_window_event(const SDL_Event& e);
    void keycode_note(const SDL_Event& e);
    void focus_lost();
    void set_mouse_capture(bool on);  // SDL's relative mode with the virtual pointer
    void give_focus();                // the keyboard focus to the main window
    void keep_sides_above();
    void take_keyboard_at_click(HostWindow& clicked);
    // A modal dialog's own loop: events and redraws until it closes.
    void modal_loop(bool (*still_open)(MainWindow&));
    void run_panel_chooser();
    // The dialogs, each in a window of its own over the window it came
    // from; the open ones, the topmost last, take the events of the
    // program's windows (dialog_event).
    DialogWindow sheet_win_, font_win_, info_win_, chooser_win_;
    std::vector<DialogWindow*> open_dialogs_;
    bool open_dialog(DialogWindow& d, const char* title, HostWindow& owner);
    void close_dialog(DialogWindow& d, HostWindow* keyboard_to = nullptr);
    void draw_dialogs();
    bool dialog_event(const SDL_Event& e, uint32_t id);
    void cancel_top_dialog();
    // Keys whose press went to a dialog or a command, not to the machine:
    // their release (and repeats) are not the machine's either.
    std::bitset<SDL_NUM_SCANCODES> keys_kept_;
    void keep_key_from_guest(SDL_Scancode key);
    bool key_kept_from_guest(const SDL_Event& e);
    void draw_main_ui();
    void draw_menu();
    void picture_rect(SDL_Rect& src, SDL_Rect& dst) const;
    static void draw_picture(HostWindow& w, void* self);
    // The window holds the picture within the usable screen;
    // to_origin places its frame at the window origin as well.
    void fit_client(bool to_origin = false);
    void place_side_windows();
    void place_side_windows_soon();
    bool manager_running_ = true;  // as the side windows were placed last
    WindowFrame frame_or_assumed(const HostWindow& w) const;
    static constexpr uint32_t FRAME_WAIT_MS = 1000;  // for the window manager's frame
    static constexpr uint32_t WINDOW_POLL_MS = 10;   // meanwhile
    bool side_place_due_ = false;
    uint32_t side_place_asked_ms_ = 0;  // when the main window was given a new size
    int placed_x_ = 0, placed_y_ = 0;   // where its client was when the side windows were placed
    SDL_Rect placed_picture_{};         // and the picture, in full screen
    void keep_client_size();
    // The full screen as the window manager keeps it (main_window_full_screen.cpp).
    void follow_full_screen();
    void note_windowed_place();
    void back_to_windowed_place();
    static constexpr uint32_t FULL_SCREEN_CHECK_MS = 250;  // the manager's state read at most this often
    uint32_t full_screen_checked_ms_ = 0;
    bool full_screen_granted_ = false;  // the manager held the window in full screen
    bool in_full_screen_ = false;       // as the window was last fitted
    bool windowed_known_ = false;
    void keep_main_keyboard();
    void keep_main_keyboard_soon();
    bool main_keyboard_due_ = false;  // the main window is to have the keyboard (given back in full screen)
    uint32_t main_keyboard_since_ms_ = 0;
    uint32_t main_keyboard_claimed_ms_ = 0;
    int main_keyboard_claims_ = 0;
    static constexpr uint32_t MAIN_KEYBOARD_CLAIM_MS = 250;
    static constexpr uint32_t MAIN_KEYBOARD_SETTLE_MS = 3000;  // a manager's late choice taken back within it
    SDL_Point windowed_at_{};  // the window's place before full screen, as the window origin counts it
    // The screen's size or usable area changed: every window placed again.
    ScreenWatch screen_watch_;
    // For a while after a change the window manager may still move the
    // main window (keeping its place on the new screen): the side windows
    // follow it.
    static constexpr uint32_t SCREEN_SETTLE_MS = 2000;
    uint32_t screen_changed_ms_ = 0;
    bool screen_settling_ = false;
    // Some (fluxbox) give the keyboard to a window of their own as the
    // screen changes: it comes back to the program's window that had it.
    static constexpr uint32_t KEYBOARD_LOST_MS = 1000;  // before the change was noticed
    uint32_t keyboard_seen_ms_ = 0;                     // one of the program's windows had it
    uint32_t keyboard_claimed_ms_ = 0;
    bool keyboard_back_ = false;
    void take_screen_size();
    void watch_screen(bool keyboard_back = true);  // false: a box has the keyboard
    void screen_changed();

    void check_color_depth();
    void choose_pixel_format() override;
    bool choose_timed_run(bool rgb565, int& paints);
    // The statistics line at the end of a run from the menu.
    void print_run_statistics();
    bool write_window_shot();  // false when it fails
    bool write_window_shot_unshown();
    void run_pending_command();

    const HeadlessOptions& options_;
    HostWindow main_, panel_, debug_;
    FrameBuffer fb_;
    bool bitmap_ready_ = false;
    int32_t forced_top_ = FB_DRAWABLE_LINES, forced_bottom_ = 0;
    int menu_height_ = 0;
    bool dialog_ended_ = false;
    bool start_failed_ = false;
    bool ever_started_ = false;     // the machine started at least once in this program run
    bool images_refused_ = false;   // an image the command line named could not be inserted
    bool settings_loaded_ = false;  // the settings file was read: the end saves them
    bool sound_finished_ = false, sound_written_ = true;
    bool shot_taken_ = false, shot_failed_ = false;
    uint32_t frames_ = 0;  // frames of this program run, for --frames
    std::string last_title_;
    OptionSheet sheet_;
    InfoDialog info_;
    // While running and at the debugger's prompt, the windows are drawn
    // again after an event of one of them, else every UI_REDRAW_MS; a frame
    // that changed is drawn at once.
    static constexpr uint32_t UI_REDRAW_MS = 500;
    bool ui_events_ = true;
    uint32_t ui_drawn_ = 0;
    void refresh_ui();
    // A window holds button events for frames to come.
    bool input_held() const;
    static constexpr uint32_t SIDE_REDRAW_MS = 250;
    static constexpr uint32_t PROMPT_WAIT_MS = 16;  // a click at the prompt is answered within a frame
    static constexpr uint32_t FIT_RETRY_MS = 100;
    int want_w_ = 0, want_h_ = 0;    // the window size the picture asks for
    int panel_w_ = 0, panel_h_ = 0;  // the disk panel's size asked
    bool drawing_ = false;           // draw_windows is at work
    uint32_t fit_asked_ = 0;
    bool side_events_ = true;               // the panel or the debug window had an event
    uint32_t side_drawn_ = 0;               // when they were drawn last
    uint32_t pending_command_ = 0;          // chosen in the menu, run after the frame
    SdlJoystickSource joysticks_;           // devices 0 and 1 for the joystick ports
    VirtualPointer pointer_;                // the mouse in SDL's relative mode
    SDL_Cursor* picture_cursor_ = nullptr;  // over the picture with MOUSE on
    void update_cursor();
    bool measuring_ = false;   // the run's first slice has come
    uint64_t run_cycles_ = 0;  // g_scheduler.cycles_total at the run's first slice
    std::chrono::steady_clock::time_point run_started_;
};
