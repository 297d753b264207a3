/*
 * Shows a message box in a window of its own, with its own ImGui context and a font built from the
 * box's own texts, laid out by box_layout and placed over a parent window. open builds and shows
 * it and draws one frame; draw polls SDL, hands the box's events to key handling and queues every
 * other window's events in waiting_, then draws spec_ and layout_ into the box. run repeats draw
 * until input_.pressed is set, then closes. close gives the keyboard back, ends the window and
 * pushes the queued events back into SDL's queue so the rest of the program still gets them.
 */
#include "host/message_box_window.h"

#include <algorithm>
#include <string>

#include "host/display_mode_sdl.h"
#include "host/imgui_fonts.h"
#include "host/sdl_window_hints.h"
#include "host/signals.h"
#include "host/window_place.h"

// Both stay null unless set; each pass of run calls the wait hook and then the frame hook, after
// the frame is drawn.
void (*g_box_window_frame_hook)(BoxWindow& box) = nullptr;
void (*g_box_window_wait_hook)() = nullptr;

namespace {

// Also paces keyboard reclaiming in run: every WAIT_MS * 8, that is 256 ms.
constexpr uint32_t WAIT_MS = 32;      // a waiting box looks at its events this often
// Past this count, further events are dropped; a mouse move can still replace the last queued
// move.
constexpr size_t WAITING_MAX = 1024;  // other windows' events kept while a box waits
constexpr float FOCUS_THICKNESS = 2.0f;

// Gives 0 for event types that carry no window, such as SDL_QUIT; take_event then queues them as
// another window's.
uint32_t event_window(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

// The ImGui context of the window whose frame asked for the box is its
// own again once the box has drawn.
struct KeepContext {
    // Taken at construction, so the destructor restores whatever context was current before the
    // box switched to its own.
    ImGuiContext* before = ImGui::GetCurrentContext();
    ~KeepContext() { ImGui::SetCurrentContext(before); }
};

ImVec2 at(const BoxRect& r) { return ImVec2(float(r.x), float(r.y)); }
ImVec2 end_of(const BoxRect& r) { return ImVec2(float(r.x + r.w), float(r.y + r.h)); }

// Draws within the square r. The error icon draws its cross and returns early, so no text is
// drawn. The question case falls through to the info circle but keeps "?", and every other icon
// gets "i". For r.w = 32, rad is 16 and the cross arms reach d = 6.4 px from the centre.
void draw_icon(ImDrawList& dl, const BoxRect& r, BoxIcon icon) {
    if (icon == BoxIcon::none) return;
    const ImVec2 c(float(r.x) + r.w / 2.0f, float(r.y) + r.h / 2.0f);
    const float rad = r.w / 2.0f;
    const ImU32 white = IM_COL32_WHITE;
    const char* mark = nullptr;
    switch (icon) {
    case BoxIcon::warning:
        dl.AddTriangleFilled(ImVec2(c.x, float(r.y)), ImVec2(float(r.x + r.w), float(r.y + r.h)),
                             ImVec2(float(r.x), float(r.y + r.h)), IM_COL32(230, 180, 30, 255));
        mark = "!";
        break;
    case BoxIcon::error: {
        dl.AddCircleFilled(c, rad, IM_COL32(200, 40, 40, 255));
        const float d = rad * 0.4f;
        dl.AddLine(ImVec2(c.x - d, c.y - d), ImVec2(c.x + d, c.y + d), white, 3.0f);
        dl.AddLine(ImVec2(c.x + d, c.y - d), ImVec2(c.x - d, c.y + d), white, 3.0f);
        return;
    }
    case BoxIcon::question: mark = "?"; [[fallthrough]];
    default:
        dl.AddCircleFilled(c, rad, IM_COL32(40, 100, 200, 255));
        if (!mark) mark = "i";
        break;
    }
    const ImVec2 size = ImGui::CalcTextSize(mark);
    // The warning mark is pushed down by rad / 4, to the triangle's wider lower part; for rad 16
    // that is 4 px.
    dl.AddText(ImVec2(c.x - size.x / 2, c.y - size.y / 2 + (icon == BoxIcon::warning ? rad / 4 : 0)), white, mark);
}

}  // namespace

bool BoxWindow::open(const BoxSpec& spec, SDL_Window* parent) {
    // A box opened again first drops its old window, font ranges and queued events.
    close();
    KeepContext keep;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        // Recorded so that close quits the video subsystem only when this box started it.
        started_video_ = true;
    }
    spec_ = spec;
    input_ = box_input_start(spec_);
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP;
    std::string title = spec_.caption;
    if (title.empty()) {  // no caption: no title bar; the window is known by its first line
        flags |= SDL_WINDOW_BORDERLESS;
        // With no newline, find gives npos and the whole text becomes the title.
        title = spec_.text.substr(0, spec_.text.find('\n'));
    }
    // The window starts hidden at 1x1; place gives it its real size once the font can measure the
    // text.
    if (!host_.open(title.c_str(), 1, 1, flags, {})) {
        close();
        return false;
    }
    // The box's own font: its texts' characters alone, built now so that
    // the text can be measured before the first frame.
    host_.make_current();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // Cleared so the atlas holds only this box's glyphs.
    atlas.Clear();
    std::vector<std::string> texts = {spec_.caption, spec_.framed, spec_.text, spec_.check};
    texts.insert(texts.end(), spec_.buttons.begin(), spec_.buttons.end());
    // ranges_ is a member because the atlas keeps using it after this call; it must live as long
    // as the font.
    imgui_load_ui_font_for(texts, ranges_);
    atlas.Build();
    parent_ = parent;
    // A fresh watch, so a later screen change is judged against the screen as it is now.
    screen_ = ScreenWatch();
    place();
    sdl_window_mark_dialog(host_.window(), parent, sdl_full_screen_window() != nullptr);
    SDL_ShowWindow(host_.window());
    sdl_window_take_keyboard(host_.window(), true, false);
    // Drawn once so the shown window has content before run, or before an owner that only calls
    // draw.
    draw();
    return true;
}

// In the box's ImGui context.
void BoxWindow::place() {
    const SDL_Point room = dialog_window_room(host_.window(), parent_);
    // Fonts[0] is the font built in open; this needs the box's context to be current.
    layout_ = box_layout(spec_, *ImGui::GetIO().Fonts->Fonts[0], room.x, room.y);
    dialog_window_place(host_.window(), parent_, layout_.width, layout_.height);
}

void BoxWindow::close() {
    // The keyboard goes back to the window the box came from, before the
    // box goes (else a manager may give it elsewhere).
    if (host_.is_open() && parent_) window_take_keyboard_back(parent_);
    host_.close();
    parent_ = nullptr;
    ranges_.clear();
    if (started_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_video_ = false;
    // Pushed in the order they came.
    hand_back_events();
}

void BoxWindow::hand_back_events() {
    for (SDL_Event& e : waiting_) SDL_PushEvent(&e);
    waiting_.clear();
}

int BoxWindow::run() {
    // A box with no buttons is a notice: run returns -1 at once and leaves it open.
    if (!is_open() || spec_.buttons.empty()) return -1;  // a notice is closed by its owner
    // The cancel button when one is set, otherwise the default button.
    const int fallback = spec_.cancel_button >= 0 ? spec_.cancel_button : spec_.default_button;
    uint32_t last_focus_ms = 0;
    int claims = 0;
    while (input_.pressed < 0) {
        if (host_signal_ac_plug_pending()) {
            input_.pressed = fallback;
            break;
        }
        // Keep the keyboard: a box answers Enter and Esc at once.
        uint32_t now = SDL_GetTicks();
        // last_focus_ms starts at 0, so the first claim can happen at once. The fourth argument
        // becomes true once the claims pass MANAGER_KEYBOARD_CLAIMS.
        if (SDL_GetKeyboardFocus() != host_.window() && now - last_focus_ms >= WAIT_MS * 8) {
            sdl_window_take_keyboard(host_.window(), false, true, ++claims > MANAGER_KEYBOARD_CLAIMS);
            last_focus_ms = now;
        }
        draw();
        if (g_box_window_wait_hook) g_box_window_wait_hook();
        if (g_box_window_frame_hook) g_box_window_frame_hook(*this);
        // A hook, or a click during draw, may have answered; in that case run does not wait again.
        if (input_.pressed >= 0) break;
        // The event is not taken here; the next draw polls it. Held input makes the timeout 0, so
        // frames keep coming.
        SDL_WaitEventTimeout(nullptr, host_.input_held() ? 0 : int(WAIT_MS));
    }
    int pressed = input_.pressed;
    close();
    return pressed;
}

void BoxWindow::take_event(const SDL_Event& e) {
    const uint32_t id = event_window(e);
    // An id of 0 never matches the box, so window-less events are queued.
    if (id != 0 && id == SDL_GetWindowID(host_.window())) {
        if (e.type == SDL_KEYDOWN) key(e.key.keysym);
        else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)
            box_key(spec_, input_, BoxKey::escape);
        else if (e.type != SDL_KEYUP && e.type != SDL_TEXTINPUT) host_.process_event(e);
        return;
    }
    // Another window's: it comes again after the box. Of a run of the
    // pointer's moves over it the last is enough to light what is under it.
    // What the box uncovers of it is drawn again at once.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) HostWindow::repaint_window(id);
    // A run of pointer moves over the same window collapses into one entry, the latest: 50 moves
    // over one window leave a single queued event.
    if (e.type == SDL_MOUSEMOTION && !waiting_.empty() && waiting_.back().type == SDL_MOUSEMOTION &&
        waiting_.back().motion.windowID == e.motion.windowID) {
        waiting_.back() = e;
        return;
    }
    if (waiting_.size() >= WAITING_MAX) return;
    waiting_.push_back(e);
}

void BoxWindow::key(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: box_key(spec_, input_, BoxKey::enter); break;
    case SDLK_SPACE: box_key(spec_, input_, BoxKey::space); break;
    case SDLK_ESCAPE: box_key(spec_, input_, BoxKey::escape); break;
    case SDLK_TAB: box_key(spec_, input_, (k.mod & KMOD_SHIFT) ? BoxKey::previous : BoxKey::next); break;
    case SDLK_RIGHT:
    case SDLK_DOWN: box_key(spec_, input_, BoxKey::next); break;
    case SDLK_LEFT:
    case SDLK_UP: box_key(spec_, input_, BoxKey::previous); break;
    default: break;
    }
}

void BoxWindow::draw() {
    if (!is_open()) return;
    KeepContext keep;
    SDL_Event e;
    while (SDL_PollEvent(&e)) take_event(e);
    host_.make_current();
    // When the screen changes size, the box is laid out and placed again.
    if (screen_.changed(host_.window(), SDL_GetTicks())) place();  // the screen changed size
    host_.begin_frame();
    draw_contents();
    host_.end_frame();
}

void BoxWindow::draw_contents() {
    const BoxLayout& lay = layout_;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(float(lay.width), float(lay.height)));
    ImGui::Begin("##box", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const ImU32 text_colour = ImGui::GetColorU32(ImGuiCol_Text);
    if (!spec_.framed.empty()) {
        dl.AddRectFilled(at(lay.framed), end_of(lay.framed), ImGui::GetColorU32(ImGuiCol_FrameBg));
        dl.AddRect(at(lay.framed), end_of(lay.framed), ImGui::GetColorU32(ImGuiCol_BorderShadow), 0, 0, 2.0f);
        dl.AddRect(at(lay.framed), end_of(lay.framed), ImGui::GetColorU32(ImGuiCol_Border));
        const float y = float(lay.framed.y) + (lay.framed.h - ImGui::GetFontSize()) / 2;
        dl.AddText(ImVec2(float(lay.framed.x + 6), y), text_colour, spec_.framed.c_str());
    }
    draw_icon(dl, lay.icon, spec_.icon);

    ImGui::SetCursorPos(at(lay.text));
    ImGui::BeginChild("##text", ImVec2(float(lay.text.w), float(lay.text.h)), false,
                      lay.text_scrolls ? 0 : ImGuiWindowFlags_NoScrollbar);
    for (size_t i = 0; i < lay.lines.size(); ++i) {
        int x = spec_.centred ? std::max(0, (lay.text.w - lay.line_widths[i]) / 2) : 0;
        ImGui::SetCursorPos(ImVec2(float(x), float(int(i) * lay.line_height)));
        ImGui::TextUnformatted(lay.lines[i].c_str());
    }
    ImGui::EndChild();

    for (size_t i = 0; i < lay.buttons.size(); ++i) {
        const BoxRect& b = lay.buttons[i];
        ImGui::SetCursorPos(at(b));
        // The ID keeps buttons with equal labels apart.
        ImGui::PushID(int(i));
        if (ImGui::Button(spec_.buttons[i].c_str(), ImVec2(float(b.w), float(b.h)))) input_.pressed = int(i);
        ImGui::PopID();
    }
    if (!spec_.check.empty()) {
        ImGui::SetCursorPos(at(lay.check));
        // Zero padding so the checkbox fits the lay.check rectangle.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
        ImGui::Checkbox(spec_.check.c_str(), &input_.checked);
        ImGui::PopStyleVar();
    }
    // The item that has the keyboard: Enter or Space works it.
    if (!spec_.buttons.empty()) {
        // A focus index at or past the button count means the check box.
        const bool on_check = input_.focus >= int(lay.buttons.size());
        const BoxRect& r = on_check ? lay.check : lay.buttons[size_t(input_.focus)];
        // The highlight is drawn 3 px outside the item on each side.
        dl.AddRect(ImVec2(float(r.x - 3), float(r.y - 3)), ImVec2(float(r.x + r.w + 3), float(r.y + r.h + 3)),
                   ImGui::GetColorU32(ImGuiCol_NavHighlight), 3.0f, 0, FOCUS_THICKNESS);
    }
    ImGui::End();
}
