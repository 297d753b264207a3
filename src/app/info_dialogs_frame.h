// The two frames the dialogs are drawn in (a pane filling a top-level
// window of its own, and a dialog sized to its contents in a window of its
// own), their keys and their tooltips.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Begins a pane over the whole window of the current context; call
// ImGui::End() after it whatever it answers.
inline bool dialog_begin_pane(const char* name) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->Pos);
    ImGui::SetNextWindowSize(view->Size);
    constexpr ImGuiWindowFlags pane = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    return ImGui::Begin(name, nullptr, pane);
}

// The room a dialog has and the size it asks: the owner of the dialog's
// window (DialogWindow) puts one in its ImGui context's io.UserData, sets
// the room (the largest window the screen holds) and sizes the window to
// what the dialog asked at its last frame. Without one the display is the
// room.
struct DialogRoom {
    ImVec2 room;
    ImVec2 want;
};
inline ImVec2 dialog_room() {
    const auto* set = static_cast<const DialogRoom*>(ImGui::GetIO().UserData);
    if (set && set->room.x > 0 && set->room.y > 0) return set->room;
    return ImGui::GetMainViewport()->Size;
}

// Begins a dialog filling its own window from the top-left: width wide and
// as tall as its contents were at its last frame (at least min_height),
// both at most the room. Opaque. Call dialog_end() after it whatever it
// answers.
inline bool dialog_begin(const char* title, float width, float min_height = 0) {
    const ImVec2 room = dialog_room();
    const ImGuiWindow* last = ImGui::FindWindowByName(title);
    const float tall = last ? last->StateStorage.GetFloat(ImHashStr("##tall"), min_height) : min_height;
    const ImVec2 size(std::min(width, room.x), std::min(std::max(tall, min_height), room.y));
    if (auto* set = static_cast<DialogRoom*>(ImGui::GetIO().UserData)) set->want = size;
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->Pos);
    ImGui::SetNextWindowSize(size);
    ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    background.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    const bool open = ImGui::Begin(title, nullptr, flags);
    ImGui::PopStyleColor();
    return open;
}

// A separator line one pixel high over the current window's whole width,
// in one opaque colour (the separator's over the window's background):
// ImGui's own is a thin quad that a software renderer splits into two
// shades along its diagonal. It takes the layout room ImGui's takes.
inline void dialog_separator() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    if (w->SkipItems) return;
    const ImVec4 line = ImGui::GetStyleColorVec4(ImGuiCol_Separator);
    const ImVec4 under = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    const auto mix = [&line, &under](float a, float b) { return a * line.w + b * (1.0f - line.w); };
    const ImU32 colour =
        ImGui::ColorConvertFloat4ToU32(ImVec4(mix(line.x, under.x), mix(line.y, under.y), mix(line.z, under.z), 1.0f));
    const float y = std::floor(w->DC.CursorPos.y);
    const ImVec2 min(std::floor(w->Pos.x), y), max(std::floor(w->Pos.x + w->Size.x), y + 1.0f);
    w->DrawList->PushClipRect(min, max, false);
    w->DrawList->AddRectFilled(min, max, colour);
    w->DrawList->PopClipRect();
    ImGui::ItemSize(ImVec2(0.0f, 0.0f));
}

// Ends the dialog, noting how tall its contents were.
inline void dialog_end() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float tall = w->DC.CursorMaxPos.y - w->DC.CursorStartPos.y + 2 * style.WindowPadding.y;
    w->StateStorage.SetFloat(ImHashStr("##tall"), std::ceil(tall));
    ImGui::End();
}

// The width a tooltip's text wraps at: a reading width, less where the
// window is narrower.
inline float dialog_tooltip_width() {
    constexpr float READING_WIDTH = 32.0f;  // in font heights
    const ImGuiStyle& style = ImGui::GetStyle();
    const float room = ImGui::GetMainViewport()->Size.x - 2 * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
    return std::max(1.0f, std::min(room, READING_WIDTH * ImGui::GetFontSize()));
}

// The tooltip of the item just drawn: wrapped at dialog_tooltip_width and
// standing whole inside the window, below the pointer or, without room
// there, above it; under the item when the keyboard chose it.
inline void dialog_tooltip(const char* text) {
    constexpr float BELOW_POINTER = 24.0f, ABOVE_POINTER = 8.0f;  // clear of the cursor's shape
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 min(view->Pos.x + style.DisplaySafeAreaPadding.x, view->Pos.y + style.DisplaySafeAreaPadding.y);
    const ImVec2 max(view->Pos.x + view->Size.x - style.DisplaySafeAreaPadding.x,
                     view->Pos.y + view->Size.y - style.DisplaySafeAreaPadding.y);
    const float wrap = dialog_tooltip_width();
    const ImVec2 text_size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    const ImVec2 size(text_size.x + 2 * style.WindowPadding.x, text_size.y + 2 * style.WindowPadding.y);
    const bool by_keys = GImGui->NavDisableMouseHover && !GImGui->NavDisableHighlight;
    const ImVec2 at = by_keys ? ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y) : ImGui::GetMousePos();
    const float below = by_keys ? 0 : BELOW_POINTER * style.MouseCursorScale;
    ImVec2 pos(at.x, at.y + below);
    if (pos.y + size.y > max.y) pos.y = (by_keys ? ImGui::GetItemRectMin().y : at.y - ABOVE_POINTER) - size.y;
    pos.x = std::max(min.x, std::min(pos.x, max.x - size.x));
    pos.y = std::max(min.y, std::min(pos.y, max.y - size.y));
    ImGui::SetNextWindowPos(pos);
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// The end of text that fits width in the current font, after "..." when the
// whole does not fit (a long path shows its file name); never cut inside
// a UTF-8 character.
inline std::string dialog_text_tail(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str(), nullptr, false).x <= width) return text;
    constexpr const char* MORE = "...";
    const float room = width - ImGui::CalcTextSize(MORE).x;
    size_t start = text.size();
    for (size_t at = text.size(); at > 0;) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // inside a character
        if (ImGui::CalcTextSize(text.c_str() + at, text.c_str() + text.size(), false).x > room) break;
        start = at;
    }
    return MORE + text.substr(start);
}

// Whether the current dialog had the keyboard at the end of the frame
// before: itself or a child of it, not a dialog or popup opened over it,
// and (unless even_editing) no control being edited. A key pressed now is
// for it alone: not for the dialog under one that the key closes on this
// frame, nor for a dialog whose popup the key closes. Called every frame,
// after the dialog's controls.
inline bool dialog_had_keys(bool even_editing = false) {
    constexpr int FOCUSED = 1, EDITING = 2;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen_id = ImGui::GetID("##keys_seen"), now_id = ImGui::GetID("##keys_now");
    const ImGuiID before_id = ImGui::GetID("##keys_before");
    const int frame = ImGui::GetFrameCount();
    const int seen = storage->GetInt(seen_id, -1);
    if (seen != frame) {  // the first call of this frame: the frame before is read, this one noted
        storage->SetInt(before_id, seen == frame - 1 ? storage->GetInt(now_id) : 0);
        storage->SetInt(seen_id, frame);
        int now = 0;
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy))
            now |= FOCUSED;
        if (ImGui::IsAnyItemActive()) now |= EDITING;
        storage->SetInt(now_id, now);
    }
    const int before = storage->GetInt(before_id);
    return (before & FOCUSED) && (even_editing || !(before & EDITING));
}

// The keys of a dialog: Enter is its default button (OK), Escape is Cancel;
// only while it had the keyboard (dialog_had_keys) and no text box is being
// edited. Space
// presses the control the arrows moved to, OK before they moved.
enum class DialogKey { None, Ok, Cancel };
inline DialogKey dialog_key() {
    if (!dialog_had_keys() || ImGui::IsAnyItemActive()) return DialogKey::None;
    const bool no_control_chosen = GImGui->NavId == 0 || GImGui->NavDisableHighlight;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
        (no_control_chosen && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false)))
        return DialogKey::Ok;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return DialogKey::Cancel;
    return DialogKey::None;
}
