// The main window's dialogs, each in a window of its own: the option sheet
// and its font chooser, the environment dialog and the disk panel's file
// chooser. While one is open the program's other windows keep drawing but
// take no input; the topmost dialog takes its window's.
#include <algorithm>
#include <cstdio>

#include "app/disk_panel.h"
#include "app/main_window_impl.h"
#include "app/window_boxes.h"

namespace {

// Texts of the dialogs, for the font's glyph ranges (the Japanese ranges
// come with it).
const std::vector<const char*> DIALOG_TEXTS = {
    OPTION_SHEET_TITLE, INFO_DIALOG_TITLE, "ZOLMフォント", "なし (CG ROMのまま)", "フォント", "FM音量", "開始", "終了"};

}  // namespace

bool MainWindow::open_dialog(DialogWindow& d, const char* title, HostWindow& owner) {
    if (!d.open(title, owner, DIALOG_TEXTS, main_.full_screen())) {
        std::fprintf(stderr, "zolm: no window for \"%s\": %s\n", title, SDL_GetError());
        return false;
    }
    open_dialogs_.push_back(&d);
    window_boxes_set_parent(d.host().window());
    return true;
}

void MainWindow::close_dialog(DialogWindow& d, HostWindow* keyboard_to) {
    if (!d.is_open()) return;
    std::erase(open_dialogs_, &d);
    window_boxes_set_parent(open_dialogs_.empty() ? main_.window() : open_dialogs_.back()->host().window());
    d.close(keyboard_to);
    if (open_dialogs_.empty()) keep_main_keyboard_soon();
}

// A frame of each open dialog, the font chooser opened over the sheet
// when its button asks for it and closed once it answered.
void MainWindow::draw_dialogs() {
    if (sheet_win_.is_open()) {
        sheet_win_.frame([this] { option_sheet_draw(sheet_); });
        if (sheet_.font_busy && !font_win_.is_open() &&
            !open_dialog(font_win_, sheet_.font_chooser.title.c_str(), sheet_win_.host()))
            file_chooser_cancel(sheet_.font_chooser);
        if (font_win_.is_open()) font_win_.frame([this] { option_sheet_draw_font_chooser(sheet_); });
        if (sheet_.font_busy && !font_win_.is_open()) option_sheet_draw_font_chooser(sheet_);  // takes the cancel
        if (!sheet_.font_busy) close_dialog(font_win_);
        option_sheet_tell_font_refusal(sheet_);
    }
    if (info_win_.is_open()) info_win_.frame([this] { info_dialog_draw(info_); });
    if (chooser_win_.is_open()) chooser_win_.frame([] { disk_panel_draw_chooser(g_panel_dlg); });
    if (!open_dialogs_.empty()) open_dialogs_.back()->keep_keyboard(now_ms());
}

// The topmost dialog's close box cancels it.
void MainWindow::cancel_top_dialog() {
    DialogWindow* top = open_dialogs_.back();
    if (top == &font_win_) file_chooser_cancel(sheet_.font_chooser);
    else if (top == &sheet_win_) option_sheet_cancel(sheet_);
    else if (top == &info_win_) info_.open = false;
    else if (top == &chooser_win_) file_chooser_cancel(g_panel_dlg.chooser);
}

// While a dialog is open the topmost takes its window's events; the other
// windows take no pointer or keys (a press there gives the dialog the
// keyboard, as does their taking it), but their window events (close box,
// exposure) go on. Answers whether the event was taken here.
bool MainWindow::dialog_event(const SDL_Event& e, uint32_t id) {
    DialogWindow& top = *open_dialogs_.back();
    if (id == top.id()) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) cancel_top_dialog();
        else top.host().process_event(e);
        return true;
    }
    const bool window_event = e.type == SDL_WINDOWEVENT;
    // From the moment a dialog is asked for the keys are its own, also
    // those sent to the window that had the keyboard before it showed.
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) {
        if (e.type == SDL_KEYDOWN) keep_key_from_guest(e.key.keysym.scancode);
        top.give_key(e);
        return true;
    }
    // A close box of another window is refused while a dialog is open: the
    // dialog comes up with the keyboard, and the close is forgotten.
    const bool close = window_event && e.window.event == SDL_WINDOWEVENT_CLOSE;
    if (e.type == SDL_MOUSEBUTTONDOWN || close || (window_event && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        top.take_keyboard();
    if (close) return true;
    const bool a_dialog =
        std::any_of(open_dialogs_.begin(), open_dialogs_.end(), [id](const DialogWindow* d) { return d->id() == id; });
    return a_dialog || !window_event;
}

void MainWindow::keep_key_from_guest(SDL_Scancode key) {
    if (key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES) keys_kept_.set(size_t(key));
}

// The release of a key whose press the machine never had is not its
// either (a dialog's Escape let go after the dialog closed).
bool MainWindow::key_kept_from_guest(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Scancode key = e.key.keysym.scancode;
    if (key <= SDL_SCANCODE_UNKNOWN || key >= SDL_NUM_SCANCODES || !keys_kept_.test(size_t(key))) return false;
    if (e.type == SDL_KEYDOWN && e.key.repeat) return true;
    keys_kept_.reset(size_t(key));  // a new press is the machine's
    return e.type == SDL_KEYUP;
}

bool MainWindow::input_held() const {
    if (main_.input_held() || panel_.input_held() || debug_.input_held()) return true;
    return std::any_of(open_dialogs_.begin(), open_dialogs_.end(),
                       [](DialogWindow* d) { return d->host().input_held(); });
}
